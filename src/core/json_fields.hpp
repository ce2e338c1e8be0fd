// Field readers shared by the asset configuration readers. A "non-negative
// integer" is a JSON number written without sign, fraction or exponent that
// fits in 64 bits; narrower fields keep its low bits. Errors name the key.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace core::json_fields {

using Json = nlohmann::json;

/// The value as a non-negative integer, or nothing for any other value.
inline std::optional<std::uint64_t> as_u64(const Json& value) {
  if (!value.is_number_unsigned()) return std::nullopt;
  return value.get<std::uint64_t>();
}

/// The member `key` of an object; an error when it is absent or `object` is no object.
inline std::expected<const Json*, std::string> member(const Json& object, std::string_view key) {
  if (!object.is_object()) return std::unexpected(std::string("not an object"));
  auto it = object.find(key);
  if (it == object.end()) return std::unexpected(fmt::format("\"{}\" is missing", key));
  return &*it;
}

/// A required non-negative integer member.
inline std::expected<std::uint64_t, std::string> required_u64(const Json& object,
                                                              std::string_view key) {
  auto value = member(object, key);
  if (!value) return std::unexpected(value.error());
  auto number = as_u64(**value);
  if (!number) return std::unexpected(fmt::format("\"{}\" is not a non-negative integer", key));
  return *number;
}

/// A required string member.
inline std::expected<std::string, std::string> required_string(const Json& object,
                                                               std::string_view key) {
  auto value = member(object, key);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_string()) return std::unexpected(fmt::format("\"{}\" is not a string", key));
  return (*value)->get<std::string>();
}

}  // namespace core::json_fields
