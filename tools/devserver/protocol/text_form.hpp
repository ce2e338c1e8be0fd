// The one-line text of a message for transcripts and log lines:
// `Name { field: value, ... }`, values in the same shapes the client's own
// log lines use (quoted texts, `Position { x: 1, y: 2, z: 7 }`, None and
// Some(v), enumerations by name). A message lists its fields through its
// static `fields` visitor (forms.hpp); a secret field shows as `Redacted`.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devserver/protocol/forms.hpp"
#include "tools/devserver/protocol/types.hpp"

namespace devserver::protocol {

/// Stands in for a value that must never be written out.
struct Redacted {};

void append_value(std::string& out, std::string_view text);
void append_value(std::string& out, const Position& p);
void append_value(std::string& out, const Outfit& o);
void append_value(std::string& out, const Rgb& c);
void append_value(std::string& out, const ItemEntry& e);
void append_value(std::string& out, Redacted);

template <std::integral T>
void append_value(std::string& out, T v) {
  if constexpr (std::same_as<T, bool>) {
    out += v ? "true" : "false";
  } else {
    out += std::to_string(+v);
  }
}

template <class E>
requires std::is_enum_v<E>
void append_value(std::string& out, E v) { out += name_of(v); }

template <class T>
void append_value(std::string& out, const std::optional<T>& v);
template <class T>
void append_value(std::string& out, const std::vector<T>& list);
template <class A, class B>
void append_value(std::string& out, const std::pair<A, B>& pair);

template <class T>
void append_value(std::string& out, const std::optional<T>& v) {
  if (!v) {
    out += "None";
    return;
  }
  out += "Some(";
  append_value(out, *v);
  out += ')';
}

template <class T>
void append_value(std::string& out, const std::vector<T>& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ", ";
    append_value(out, list[i]);
  }
  out += ']';
}

template <class A, class B>
void append_value(std::string& out, const std::pair<A, B>& pair) {
  out += '(';
  append_value(out, pair.first);
  out += ", ";
  append_value(out, pair.second);
  out += ')';
}

namespace detail {

template <class Form>
constexpr bool kSecret = false;
template <class Form>
constexpr bool kSecret<as::Secret<Form>> = true;

}  // namespace detail

/// `Name`, or `Name { a: 1, b: "x" }` for a message with fields: its field list in the kind's
/// kLogOrder where it gives one, else in the list's order; a secret field shows as Redacted.
template <class M>
std::string describe(const M& message) {
  std::string out(M::kName);
  bool first = true;
  auto show = [&](std::string_view name, const auto& value, auto... form) {
    out += first ? " { " : ", ";
    first = false;
    out += name;
    out += ": ";
    if constexpr ((detail::kSecret<decltype(form)> || ...)) {
      append_value(out, Redacted{});
    } else {
      append_value(out, value);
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
  if (!first) out += " }";
  return out;
}

}  // namespace devserver::protocol
