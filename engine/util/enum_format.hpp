// Debug forms of enumerations: the enumerator's bare name ("InGame"), built
// on `engine::enum_name`, and "Unknown" for a value no enumerator names
// (a number cast from outside input, say). An enumeration opts in with one
// line, so a type with a text form of its own keeps it.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include <engine/core/type_name.hpp>

namespace engine {

/// The enumerator's name without its type ("InGame"), or "Unknown".
template <class E>
requires std::is_enum_v<E> std::string bare_enum_name(E value) {
  // enum_name gives "Type::Value" for a named value and "Type(7)" otherwise.
  const std::string full = enum_name(value);
  const auto pos = full.rfind("::");
  return pos == std::string::npos ? std::string("Unknown") : full.substr(pos + 2);
}

/// Formatter printing `bare_enum_name`; opt in with
/// `template <> struct fmt::formatter<ns::Mode> : engine::EnumNameFormatter<ns::Mode> {};`.
template <class E>
requires std::is_enum_v<E>
struct EnumNameFormatter : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(E value, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(bare_enum_name(value), ctx);
  }
};

}  // namespace engine
