/*
 * Turns slot records into JSON text and back. Writing builds the text by hand, so equal records
 * give equal text. Reading goes over the text twice: DuplicateCheck first refuses syntax errors
 * and repeated members, then the text becomes a JSON value that small readers take apart. Those
 * readers throw Bad at the first problem and parse turns it into a Malformed error, so a caller
 * gets either all records or one reason, never a partial set.
 */
#include "game_ui/action_bar/file_format.hpp"

#include <charconv>
#include <exception>
#include <optional>
#include <set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace game_ui::action_bar::file_format {

namespace {

using Json = nlohmann::json;
using state::ActionSlot;
using state::Aim;
using state::SlotAction;

// Walks the text once before it is turned into values, because the value
// reader keeps the last of two equal members without a word. It also finds
// every syntax error, trailing text included.
class DuplicateCheck final : public nlohmann::json_sax<Json> {
 public:
  std::optional<std::string> error;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  // Each open object gets its own set of names, so {"a": {"a": 1}} passes while {"a": 1, "a": 2}
  // fails. Arrays need no entry, because objects inside them push their own.
  bool start_object(std::size_t) override {
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& name) override {
    if (!keys_.back().insert(name).second) {
      error = fmt::format("duplicate member {:?}", name);
      return false;
    }
    return true;
  }
  bool end_object() override {
    keys_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    error = ex.what();
    return false;
  }

 private:
  std::vector<std::set<std::string>> keys_;
};

struct Bad {
  std::string reason;
};

// A member of an object, or null when it is absent.
const Json* member(const Json& object, std::string_view name) {
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

// Accepts whole numbers only: 5 passes, 5.0 is stored as a float and fails, and -1 fails the sign
// test. The parser stores -0 as a signed integer, which the second half of the test lets through
// as 0. Callers cast the result down, so max must fit their target type.
std::uint64_t read_unsigned(const Json& value, std::string_view what, std::uint64_t max) {
  if (!value.is_number_unsigned() &&
      !(value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    throw Bad{fmt::format("{} must be an integer from 0 to {}", what, max)};
  }
  const auto n = value.get<std::uint64_t>();
  if (n > max) throw Bad{fmt::format("{} must be an integer from 0 to {}", what, max)};
  return n;
}

const Json& required(const Json& object, std::string_view name) {
  const auto* value = member(object, name);
  if (!value) throw Bad{fmt::format("missing member {:?}", name)};
  return *value;
}

// Absent and null both mean no aim, matching the null that aim_text writes. Any other value, a
// differently cased word included, fails the whole file.
std::optional<Aim> read_aim(const Json* value) {
  if (!value || value->is_null()) return std::nullopt;
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (text == "yourself") return Aim::Yourself;
    if (text == "target") return Aim::Target;
    if (text == "crosshair") return Aim::Crosshair;
  }
  throw Bad{fmt::format("not an aim: {}", value->dump())};
}

std::optional<SlotAction> read_action(const Json* value) {
  if (!value || value->is_null()) return std::nullopt;
  // An object with both "spell" and "item" is refused, and so is an unknown member beside the
  // action; unknown members inside the body are ignored.
  if (!value->is_object() || value->size() != 1)
    throw Bad{"an action must hold exactly one of \"spell\" or \"item\""};
  const auto first = value->begin();
  const std::string& name = first.key();
  const Json& body = first.value();
  if (!body.is_object()) throw Bad{fmt::format("{:?} must be an object", name)};
  if (name == "spell") {
    const auto id =
        static_cast<std::uint16_t>(read_unsigned(required(body, "id"), "\"id\"", 65535));
    return SlotAction{SlotAction::Spell{id, read_aim(member(body, "aim"))}};
  }
  if (name == "item") {
    const auto id =
        static_cast<std::uint16_t>(read_unsigned(required(body, "item_id"), "\"item_id\"", 65535));
    return SlotAction{SlotAction::Item{items::item::ItemId{id}, read_aim(member(body, "aim"))}};
  }
  throw Bad{fmt::format("unknown action {:?}", name)};
}

std::optional<player::hotkey::Hotkey> read_hotkey(const Json* value) {
  // Unlike an aim or an action, a null hotkey is not treated as absent here but handed to the
  // player's reader, whose error fails the file.
  if (!value) return std::nullopt;
  auto hotkey = player::hotkey::read_hotkey(*value);
  if (!hotkey) throw Bad{hotkey.error().message()};
  return *hotkey;
}

// A slot key is a decimal integer as JSON writes one: no sign, no leading
// zero, no fraction or exponent, nothing around it.
std::uint16_t read_slot_key(const std::string& key) {
  // Five digits at most keep the number under 100000, so the conversion cannot overflow. "0" and
  // "65535" pass, "007" fails for its leading zeros, and "70000" gets through here but fails the
  // range test below. One spelling per number also means that two different keys cannot name the
  // same slot.
  const bool digits = !key.empty() && key.size() <= 5 &&
                      key.find_first_not_of("0123456789") == std::string::npos &&
                      (key.size() == 1 || key.front() != '0');
  unsigned value = 0;
  if (digits) std::from_chars(key.data(), key.data() + key.size(), value);
  if (!digits || value > 65535) throw Bad{fmt::format("not a slot number: {:?}", key)};
  return static_cast<std::uint16_t>(value);
}

const char* aim_text(const std::optional<Aim>& aim) {
  if (!aim) return "null";
  switch (*aim) {
    case Aim::Yourself: return "\"yourself\"";
    case Aim::Target: return "\"target\"";
    case Aim::Crosshair: return "\"crosshair\"";
  }
  return "null";
}

// The fixed indents of 8 and 10 spaces assume that the text follows a member name indented by 6,
// as in serialize. Doubled braces are literal braces to fmt.
std::string action_text(const SlotAction& action) {
  if (const auto* spell = std::get_if<SlotAction::Spell>(&action.value)) {
    return fmt::format(
        "{{\n        \"spell\": {{\n          \"id\": {},\n          \"aim\": {}\n        }}\n     "
        " }}",
        spell->id, aim_text(spell->aim));
  }
  const auto& item = std::get<SlotAction::Item>(action.value);
  return fmt::format(
      "{{\n        \"item\": {{\n          \"item_id\": {},\n          \"aim\": {}\n        }}\n   "
      "   }}",
      item.item_id.value, aim_text(item.aim));
}

}  // namespace

std::string LoadError::message() const {
  if (const auto* bad = std::get_if<Malformed>(&value))
    return fmt::format("malformed: {}", bad->reason);
  return fmt::format("version {}, and this client reads version {}",
                     std::get<UnsupportedVersion>(value).version, kVersion);
}

// The map's order and the fixed layout make the text depend on the records alone; flush_action_bar
// compares it to tell whether anything changed.
std::string serialize(const SlotRecords& records) {
  std::string out = fmt::format("{{\n  \"version\": {},\n  \"slots\": ", kVersion);
  if (records.empty()) {
    out += "{}";
  } else {
    out += "{";
    bool first_slot = true;
    for (const auto& [slot, record] : records) {
      out += first_slot ? "\n" : ",\n";
      first_slot = false;
      out += fmt::format("    \"{}\": ", slot);
      // A record with neither action nor hotkey still gets an entry, written as {}, and is read
      // back as an empty slot.
      std::vector<std::string> members;
      if (record.action)
        members.push_back(fmt::format("\"action\": {}", action_text(*record.action)));
      if (record.hotkey)
        members.push_back(fmt::format("\"hotkey\": {}", Json(record.hotkey->long_label()).dump()));
      if (members.empty()) {
        out += "{}";
      } else {
        out += "{\n";
        for (std::size_t i = 0; i < members.size(); ++i) {
          out += "      " + members[i];
          out += i + 1 < members.size() ? ",\n" : "\n";
        }
        out += "    }";
      }
    }
    out += "\n  }";
  }
  out += "\n}";
  return out;
}

std::expected<SlotRecords, LoadError> parse(std::string_view text) {
  const auto malformed = [](std::string reason) {
    return std::unexpected(LoadError{LoadError::Malformed{std::move(reason)}});
  };
  DuplicateCheck check;
  if (!Json::sax_parse(text, &check) || check.error)
    return malformed(check.error.value_or("unreadable JSON"));
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded()) return malformed("unreadable JSON");
  try {
    if (!root.is_object()) throw Bad{"the file must hold an object"};
    const auto version = static_cast<std::uint32_t>(
        read_unsigned(required(root, "version"), "\"version\"", 0xFFFFFFFF));
    const auto& slots = required(root, "slots");
    if (!slots.is_object()) throw Bad{"\"slots\" must be an object"};
    SlotRecords records;
    // JSON keys come in text order, "10" before "2"; the map puts the slots back in numeric order.
    for (auto it = slots.begin(); it != slots.end(); ++it) {
      const auto slot = read_slot_key(it.key());
      const Json& record = it.value();
      if (!record.is_object()) throw Bad{fmt::format("slot {} must be an object", slot)};
      records[slot] =
          ActionSlot{read_action(member(record, "action")), read_hotkey(member(record, "hotkey"))};
    }
    // The version is compared last, so a file of version 2 gives UnsupportedVersion only if its
    // slots can be read; otherwise it is reported as malformed.
    if (version != kVersion)
      return std::unexpected(LoadError{LoadError::UnsupportedVersion{version}});
    return records;
  } catch (const Bad& bad) {
    return malformed(bad.reason);
  }
}

}  // namespace game_ui::action_bar::file_format
