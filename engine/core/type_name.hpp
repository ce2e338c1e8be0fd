// Readable names of types, enum values and functions, taken from the
// compiler's own spelling of a template's arguments. Used only for messages
// (start-up errors, logs), never as keys: the spelling is the compiler's and
// may differ between compilers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {

// Extracts "X" from "... [with T = X; ...]" or "... [with T = X]".
constexpr std::string_view template_argument(std::string_view pretty) {
  auto start = pretty.find(" = ");
  if (start == std::string_view::npos) return pretty;
  start += 3;
  auto end = pretty.find_first_of(";]", start);
  return pretty.substr(start, end - start);
}

template <class T>
constexpr std::string_view raw_type_name() {
  return template_argument(__PRETTY_FUNCTION__);
}

template <auto V>
constexpr std::string_view raw_value_name() {
  return template_argument(__PRETTY_FUNCTION__);
}

constexpr std::string_view last_component(std::string_view qualified) {
  auto pos = qualified.rfind("::");
  return pos == std::string_view::npos ? qualified : qualified.substr(pos + 2);
}

// Enumerators 0..kEnumNameLimit-1 get their own names; others print as numbers.
inline constexpr int kEnumNameLimit = 64;

template <class E, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> enumerator_names(std::index_sequence<I...>) {
  return {raw_value_name<static_cast<E>(I)>()...};
}

}  // namespace detail

/// The qualified name of `T`, e.g. "game_ui::login::LoginPlugin".
template <class T>
constexpr std::string_view type_name() {
  return detail::raw_type_name<T>();
}

/// The qualified name of the function `F`, e.g. "map::flush_dirty_chunks".
template <auto F>
constexpr std::string_view function_name() {
  return detail::raw_value_name<F>();
}

/// "Enum::Value" for a named enumerator, "Enum(7)" otherwise.
template <class E>
requires std::is_enum_v<E> std::string enum_name(E value) {
  static constexpr auto names =
      detail::enumerator_names<E>(std::make_index_sequence<detail::kEnumNameLimit>{});
  const auto number = static_cast<std::int64_t>(value);
  std::string type(detail::last_component(type_name<E>()));
  if (number >= 0 && number < detail::kEnumNameLimit) {
    std::string_view raw = names[static_cast<std::size_t>(number)];
    // An unnamed value is spelled as a cast: "(Enum)7".
    if (!raw.empty() && raw.front() != '(')
      return type + "::" + std::string(detail::last_component(raw));
  }
  return type + "(" + std::to_string(number) + ")";
}

}  // namespace engine
