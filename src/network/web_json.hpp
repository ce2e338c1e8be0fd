// Strict decoding of the web site's JSON answers: one JSON value and nothing
// but white space after it, no member given twice in an object, required
// members present with the right type; members nobody asked for are ignored.
// Error texts name what is wrong but never quote text values, which may be
// secrets (tokens) of a misbehaving site.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace network::web_json {

/// Parses `text` as one JSON value; a member repeated in an object is an error.
std::expected<nlohmann::json, std::string> parse(std::string_view text);

/// Parses `text` like `parse`, but when it is an array keeps no more than
/// its first `keep` elements: the others are read and checked as JSON but
/// never built, so a huge array never stands whole in memory.
/// `elements` receives how many elements the array had (0 for other values).
std::expected<nlohmann::json, std::string> parse_array_start(std::string_view text,
                                                             std::size_t keep,
                                                             std::size_t& elements);

/// What kind of value `value` is, for type errors ("map", "integer `5`");
/// text values are named, never quoted.
std::string describe(const nlohmann::json& value);

/// The members of one JSON object being decoded into the record `record`
/// (such as "struct AuthResponse", the name used in type errors).
class Fields {
 public:
  /// Fails with "invalid type: {}, expected {record}" unless `value` is an object.
  static std::expected<Fields, std::string> of(const nlohmann::json& value,
                                               std::string_view record);

  /// A required text member.
  std::expected<std::string, std::string> text(const char* name) const;

  /// A required whole number from 0 to `max`; `type_name` ("u32") names the
  /// expected type in errors.
  std::expected<std::uint64_t, std::string> whole_number(const char* name, std::uint64_t max,
                                                         std::string_view type_name) const;

 private:
  explicit Fields(const nlohmann::json& object) : object_(&object) {}
  const nlohmann::json* object_;
};

}  // namespace network::web_json
