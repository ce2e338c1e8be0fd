#include "network/web_json.hpp"

#include <set>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

namespace network::web_json {
namespace {

using nlohmann::json;

struct DuplicateMember : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
    case json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case json::value_t::number_float:
      return fmt::format("floating point `{}`", value.get<double>());
    case json::value_t::string: return "string";
    case json::value_t::array: return "sequence";
    case json::value_t::object: return "map";
    default: return "value";
  }
}

std::expected<json, std::string> parse(std::string_view text) {
  std::vector<std::set<std::string>> open_objects;
  const json::parser_callback_t check = [&open_objects](int, json::parse_event_t event,
                                                        json& parsed) {
    if (event == json::parse_event_t::object_start) {
      open_objects.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      open_objects.pop_back();
    } else if (event == json::parse_event_t::key) {
      const auto& name = parsed.get_ref<const std::string&>();
      if (!open_objects.back().insert(name).second) {
        throw DuplicateMember(fmt::format("duplicate field `{}`", name));
      }
    }
    return true;
  };
  try {
    return json::parse(text.begin(), text.end(), check);
  } catch (const DuplicateMember& e) {
    return std::unexpected(std::string(e.what()));
  } catch (const json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<Fields, std::string> Fields::of(const json& value, std::string_view record) {
  if (!value.is_object())
    return std::unexpected(fmt::format("invalid type: {}, expected {}", describe(value), record));
  return Fields(value);
}

std::expected<std::string, std::string> Fields::text(const char* name) const {
  const auto found = object_->find(name);
  if (found == object_->end()) return std::unexpected(fmt::format("missing field `{}`", name));
  if (!found->is_string()) {
    return std::unexpected(
        fmt::format("invalid type: {}, expected a string (field `{}`)", describe(*found), name));
  }
  return found->get<std::string>();
}

std::expected<std::uint64_t, std::string> Fields::whole_number(const char* name, std::uint64_t max,
                                                               std::string_view type_name) const {
  const auto found = object_->find(name);
  if (found == object_->end()) return std::unexpected(fmt::format("missing field `{}`", name));
  if (!found->is_number_integer()) {
    return std::unexpected(fmt::format("invalid type: {}, expected {} (field `{}`)",
                                       describe(*found), type_name, name));
  }
  const bool negative = !found->is_number_unsigned() && found->get<std::int64_t>() < 0;
  if (negative || found->get<std::uint64_t>() > max) {
    return std::unexpected(fmt::format("invalid value: {}, expected {} (field `{}`)",
                                       describe(*found), type_name, name));
  }
  const std::uint64_t value = found->get<std::uint64_t>();
  return value;
}

}  // namespace network::web_json
