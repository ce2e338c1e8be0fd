/*
 * Parses JSON more strictly than the library does by default and reads typed members out of the
 * result with ready-made error texts. StrictReader sits between the library's event parser and its
 * DOM builder: it sees each event first, rejects repeated names and holds back the array elements
 * that are not wanted. Exceptions from parsing are turned into error strings in parse_array_start,
 * which parse also goes through. Fields then checks presence, type and range for one object.
 */
#include "network/web_json.hpp"

#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

namespace network::web_json {
namespace {

using nlohmann::json;

// A type of its own, thrown out of the key callback to abandon the parse from any depth.
struct DuplicateMember : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Builds the value as the library's own reader does, refusing a member
// given twice in an object, and leaving out the elements of an outer array
// past the first `keep` (they are still read, and checked as above).
class StrictReader {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<json>;

  // The true makes the DOM builder throw on malformed input. parse_array_start relies on that, as
  // it ignores the result of sax_parse.
  StrictReader(json& out, std::size_t keep) : dom_(out, true), keep_(keep) {}

  std::size_t elements() const { return elements_; }

  bool null() {
    return scalar([&] { return dom_.null(); });
  }
  bool boolean(bool v) {
    return scalar([&] { return dom_.boolean(v); });
  }
  bool number_integer(json::number_integer_t v) {
    return scalar([&] { return dom_.number_integer(v); });
  }
  bool number_unsigned(json::number_unsigned_t v) {
    return scalar([&] { return dom_.number_unsigned(v); });
  }
  bool number_float(json::number_float_t v, const json::string_t& s) {
    return scalar([&] { return dom_.number_float(v, s); });
  }
  bool string(json::string_t& v) {
    return scalar([&] { return dom_.string(v); });
  }
  // JSON text has no binary values, but the library's event interface demands this callback.
  bool binary(json::binary_t& v) {
    return scalar([&] { return dom_.binary(v); });
  }
  bool start_object(std::size_t n) {
    // One set of names per open object, so the same name may appear again in a nested or
    // neighbouring object.
    open_objects_.emplace_back();
    return open([&] { return dom_.start_object(n); });
  }
  bool key(json::string_t& name) {
    // Checked before skipping_ is looked at, so a repeated name is refused inside a left-out
    // element too.
    if (!open_objects_.back().insert(name).second)
      throw DuplicateMember(fmt::format("duplicate field `{}`", name));
    return skipping_ || dom_.key(name);
  }
  bool end_object() {
    open_objects_.pop_back();
    return close([&] { return dom_.end_object(); });
  }
  bool start_array(std::size_t n) {
    // Set only for an array that is the whole document. With an object outermost it stays false,
    // so nothing is counted or skipped.
    if (depth_ == 0) outer_array_ = true;
    return open([&] { return dom_.start_array(n); });
  }
  bool end_array() {
    return close([&] { return dom_.end_array(); });
  }
  bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& e) {
    return dom_.parse_error(at, token, e);
  }

 private:
  bool in_outer_array() const { return outer_array_ && depth_ == 1; }
  // An element of the outer array begins: those past `keep` are skipped.
  void element_begins() {
    if (!in_outer_array()) return;
    ++elements_;
    // With keep 1, [7,{"a":2},8] stores 7, skips the object with all its contents and then 8, and
    // ends as [7] with elements_ at 3.
    skipping_ = elements_ > keep_;
  }
  template <class F>
  bool scalar(F&& f) {
    element_begins();
    const bool ok = skipping_ || f();
    // Cleared after the last element as well, or the closing bracket of the outer array would be
    // withheld from the DOM builder. Inside a nested value the depth is above 1 and skipping goes
    // on.
    if (in_outer_array()) skipping_ = false;
    return ok;
  }
  template <class F>
  bool open(F&& f) {
    // Counted before the depth rises, while the container still stands at the level of its parent;
    // its own contents are then too deep to be counted.
    element_begins();
    ++depth_;
    return skipping_ || f();
  }
  template <class F>
  bool close(F&& f) {
    // Lowered first, so that a container closing directly inside the outer array is seen at depth
    // 1 and ends its skipping.
    --depth_;
    const bool ok = skipping_ || f();
    if (in_outer_array()) skipping_ = false;
    return ok;
  }

  Dom dom_;
  std::size_t keep_;
  std::size_t elements_ = 0;
  std::size_t depth_ = 0;
  bool outer_array_ = false;
  bool skipping_ = false;
  std::vector<std::set<std::string>> open_objects_;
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

std::expected<json, std::string> parse_array_start(std::string_view text, std::size_t keep,
                                                   std::size_t& elements) {
  json value;
  StrictReader reader(value, keep);
  try {
    json::sax_parse(text.begin(), text.end(), &reader);
  } catch (const DuplicateMember& e) {
    return std::unexpected(std::string(e.what()));
  } catch (const json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  // Written only on success; after an error the caller's variable keeps its old value.
  elements = reader.elements();
  return value;
}

std::expected<json, std::string> parse(std::string_view text) {
  std::size_t elements = 0;
  // No count can exceed this limit, so nothing is left out.
  return parse_array_start(text, std::numeric_limits<std::size_t>::max(), elements);
}

std::expected<Fields, std::string> Fields::of(const json& value, std::string_view record) {
  if (!value.is_object())
    return std::unexpected(fmt::format("invalid type: {}, expected {}", describe(value), record));
  return Fields(value);
}

std::expected<std::string, std::string> Fields::text(const char* name) const {
  const auto found = object_->find(name);
  if (found == object_->end()) return std::unexpected(fmt::format("missing field `{}`", name));
  // A member that is present but null fails here as a wrong type, not as a missing field.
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
  // True for signed and unsigned integers but not for floats, so 3.0 is refused. An integer too
  // large for 64 bits is refused here too, because the library reads it as a float.
  if (!found->is_number_integer()) {
    return std::unexpected(fmt::format("invalid type: {}, expected {} (field `{}`)",
                                       describe(*found), type_name, name));
  }
  // The sign is tested first because -1 read as unsigned becomes the largest 64-bit number and
  // would pass when max is that large. Values stored as unsigned skip the signed read, where 2^63
  // would look negative. The limit is inclusive: with max 255, 255 passes and 256 fails.
  const bool negative = !found->is_number_unsigned() && found->get<std::int64_t>() < 0;
  if (negative || found->get<std::uint64_t>() > max) {
    return std::unexpected(fmt::format("invalid value: {}, expected {} (field `{}`)",
                                       describe(*found), type_name, name));
  }
  const std::uint64_t value = found->get<std::uint64_t>();
  return value;
}

}  // namespace network::web_json
