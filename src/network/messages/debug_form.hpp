// Builds the structured "debug form" of protocol values for log lines: a kind
// without fields is its name; otherwise "Name { field: value, ... }". Values
// nest in their own forms: numbers in decimal, text quoted with escapes, ids
// as "AgentId(7)", optionals as None / Some(v), lists in brackets, pairs in
// parentheses, enumerations by name. A message kind's form walks its field
// list (forms.hpp).
#pragma once

#include <array>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "map/position.hpp"
#include "network/messages/forms.hpp"

namespace network::messages::debug {

/// Stands in the debug form for a value that must never reach a log line.
struct Redacted {};

template <class T>
void write(std::string& out, const T& value);

namespace detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsSequence : std::false_type {};
template <class T, class A>
struct IsSequence<std::vector<T, A>> : std::true_type {};
template <class T, std::size_t N>
struct IsSequence<std::array<T, N>> : std::true_type {};

template <class T>
struct IsTuple : std::false_type {};
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};
template <class... Ts>
struct IsTuple<std::tuple<Ts...>> : std::true_type {};

}  // namespace detail

/// Appends the debug form of one value.
template <class T>
void write(std::string& out, const T& value) {
  auto it = std::back_inserter(out);
  if constexpr (std::is_same_v<T, std::string>) {
    fmt::format_to(it, "{:?}", value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    fmt::format_to(it, "{}", static_cast<long long>(value));
  } else if constexpr (std::is_same_v<T, map::position::Position>) {
    out += map::position::debug_form(value);
  } else if constexpr (detail::IsOptional<T>::value) {
    if (!value) {
      out += "None";
    } else {
      out += "Some(";
      write(out, *value);
      out += ')';
    }
  } else if constexpr (detail::IsSequence<T>::value) {
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ", ";
      first = false;
      write(out, item);
    }
    out += ']';
  } else if constexpr (detail::IsTuple<T>::value) {
    out += '(';
    std::apply(
        [&](const auto&... items) {
          bool first = true;
          ((out += first ? "" : ", ", first = false, write(out, items)), ...);
        },
        value);
    out += ')';
  } else if constexpr (std::is_same_v<T, Redacted>) {
    out += "<redacted>";
  } else {
    fmt::format_to(it, "{}", value);
  }
}

/// Writes "Name { a: 1, b: 2 }", or just "Name" when no field is added.
class DebugStruct {
 public:
  DebugStruct(std::string& out, std::string_view name) : out_(out) { out_ += name; }

  template <class T>
  DebugStruct& field(std::string_view name, const T& value) {
    out_ += first_ ? " { " : ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
    write(out_, value);
    return *this;
  }

  void finish() {
    if (!first_) out_ += " }";
  }

 private:
  std::string& out_;
  bool first_ = true;
};

namespace detail {

template <class Form>
struct IsSecret : std::false_type {};
template <class Form>
struct IsSecret<as::Secret<Form>> : std::true_type {};

}  // namespace detail

/// The debug form of a message kind, from its field list: "Name { a: 1, b: 2 }", the fields
/// in the kind's kLogOrder where it gives one, else in the list's order; a secret field shows
/// as "<redacted>".
template <class M>
void write_fields(std::string& out, const M& message) {
  DebugStruct s(out, M::kName);
  auto show = [&](std::string_view name, const auto& value, auto... form) {
    if constexpr ((detail::IsSecret<decltype(form)>::value || ...)) {
      s.field(name, Redacted{});
    } else {
      s.field(name, value);
    }
  };
  if constexpr (requires { M::kLogOrder; }) {
    for (std::string_view wanted : M::kLogOrder) {
      M::fields(message, [&](std::string_view name, const auto& value, auto... form) {
        if (name == wanted) show(name, value, form...);
      });
    }
  } else {
    M::fields(message, show);
  }
  s.finish();
}

}  // namespace network::messages::debug
