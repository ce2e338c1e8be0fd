/*
 * Converts the options to and from JSON text and decides when the file on disk may be replaced. On
 * the way in, read_settings fetches the text, parse_settings_file checks it, and a fault yields
 * the defaults plus a flag. On the way out, save_settings hands the resources to flush_settings,
 * which serializes, compares with the last known text, moves an untaken file aside if one is
 * pending, and only then writes. Both directions walk the kFlags table, so a boolean option listed
 * there is parsed, checked for repeats and written alike.
 */
#include "game_ui/settings/persistence.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <engine/text/utf8.hpp>

#include "game_ui/files.hpp"
#include "logging.hpp"

namespace game_ui::settings::persistence {

namespace {

constexpr std::string_view kLog = "game_ui::settings::persistence";

using state::Settings;
using Json = nlohmann::json;

/// The file's option members in their written order, with where each lives.
struct FlagMember {
  std::string_view key;
  bool Settings::*field;
};
// The order here is the order in the written text. Each entry pairs a JSON key with a member
// pointer, which lets one loop read or write the matching field of any Settings object.
constexpr std::array<FlagMember, 7> kFlags{{
    {"show_fps", &Settings::show_fps},
    {"show_ping", &Settings::show_ping},
    {"vsync", &Settings::vsync},
    {"show_names", &Settings::show_names},
    {"show_health_bars", &Settings::show_health_bars},
    {"show_damage_numbers", &Settings::show_damage_numbers},
    {"show_speech", &Settings::show_speech},
}};
constexpr std::string_view kVersionKey = "version";
constexpr std::string_view kRepeatKey = "key_repeat_ms";

// Keys outside this set are ignored by the parser, even when they occur twice.
bool is_known_key(std::string_view key) {
  return key == kVersionKey || key == kRepeatKey ||
         std::ranges::any_of(kFlags, [&](const FlagMember& m) { return m.key == key; });
}

/// An unsigned integer member no larger than `max`, or the fault's text.
std::expected<std::uint64_t, std::string> read_unsigned(const Json& value, std::string_view key,
                                                        std::uint64_t max) {
  // The reader types a number as unsigned only when it is written as a non-negative integer, so
  // -1, 200.0 and "200" all fail here, as does a value above `max`.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= max)
    return value.get<std::uint64_t>();
  return std::unexpected(
      fmt::format("invalid value for `{}`: expected an integer from 0 to {}", key, max));
}

std::string quoted(const std::filesystem::path& path) { return fmt::format("{:?}", path.string()); }

}  // namespace

std::expected<SettingsFile, std::string> parse_settings_file(std::string_view text) {
  // The JSON reader would skip a byte-order mark; this file's form has none.
  if (text.starts_with("\xEF\xBB\xBF"))
    return std::unexpected("a byte-order mark before struct SettingsFile");

  // The JSON reader keeps the last of two equal keys; a repeated option is a
  // fault of the file, so the top-level keys are counted as they are read.
  std::set<std::string> seen;
  std::string repeated;
  // Keys of the top-level object are reported at depth 1, so equal names inside nested values do
  // not count. Only the first repeated key is remembered for the message.
  const auto watch_keys = [&](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::key && depth == 1) {
      const auto key = parsed.get<std::string>();
      if (is_known_key(key) && !seen.insert(key).second && repeated.empty()) repeated = key;
    }
    // Returning false would make the reader drop the element; the callback only observes.
    return true;
  };
  Json root;
  try {
    root = Json::parse(text, watch_keys);
  } catch (const Json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
  if (!root.is_object())
    return std::unexpected(
        fmt::format("invalid type: {}, expected struct SettingsFile", root.type_name()));
  // Reported even if both values agree: {"version": 1, "vsync": true, "vsync": true} is refused
  // with "duplicate field `vsync`".
  if (!repeated.empty()) return std::unexpected(fmt::format("duplicate field `{}`", repeated));

  SettingsFile file;
  // The version is the one required member. Its value is not judged here; read_settings compares
  // it with kVersion after the whole text has parsed.
  const auto version = root.find(kVersionKey);
  if (version == root.end()) return std::unexpected("missing field `version`");
  const auto v = read_unsigned(*version, kVersionKey, 0xFFFF'FFFFU);
  if (!v) return std::unexpected(v.error());
  file.version = static_cast<std::uint32_t>(*v);

  for (const auto& flag : kFlags) {
    const auto it = root.find(flag.key);
    // An absent option keeps the member default of Settings, so a file without this key still
    // loads.
    if (it == root.end()) continue;
    if (!it->is_boolean())
      return std::unexpected(fmt::format("invalid value for `{}`: expected a boolean", flag.key));
    file.settings.*flag.field = it->get<bool>();
  }
  if (const auto it = root.find(kRepeatKey); it != root.end()) {
    // This bound only ensures that the cast to 16 bits loses nothing. 70000 is refused as
    // malformed, while 600 passes and is later clamped to 500 by read_settings.
    const auto repeat = read_unsigned(*it, kRepeatKey, 0xFFFF);
    if (!repeat) return std::unexpected(repeat.error());
    file.settings.key_repeat_ms = static_cast<std::uint16_t>(*repeat);
  }
  return file;
}

LoadedSettings read_settings(const std::filesystem::path& path) {
  const auto log = logging::logger(kLog);
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // A missing file can also set `ec`, so the type is tested first; otherwise a first run without a
  // file would log a warning.
  if (status.type() == std::filesystem::file_type::not_found) return {};
  // Only a plain file is ever kept aside; anything else in its place is the
  // player's own and is left where it is.
  const bool plain_file = status.type() == std::filesystem::file_type::regular;

  std::string text;
  std::string read_error;
  if (ec) {
    read_error = ec.message();
  } else if (!plain_file) {
    read_error = status.type() == std::filesystem::file_type::directory
                     ? std::make_error_code(std::errc::is_a_directory).message()
                     : std::string("not a regular file");
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      read_error = std::error_code(errno, std::generic_category()).message();
    } else {
      text.assign(std::istreambuf_iterator<char>(in), {});
      if (in.bad()) read_error = "input/output error";
      else if (engine::text::to_valid_utf8(text) != text)
        read_error = "stream did not contain valid UTF-8";
    }
  }
  if (!read_error.empty()) {
    log->warn("settings: cannot read {}: {}", quoted(path), read_error);
    // A regular file that could not be read is flagged for keeping aside. A directory, another
    // kind of file or a failed status query is not.
    return {.settings = {}, .file_not_taken = plain_file};
  }

  const auto file = parse_settings_file(text);
  std::string reason;
  if (!file) reason = fmt::format("malformed: {}", file.error());
  else if (file->version != kVersion)
    reason = fmt::format("version {}, and this client reads version {}", file->version, kVersion);
  if (!reason.empty()) {
    log->warn("settings: ignoring {}: {}", quoted(path), reason);
    // Only a regular file gets this far, so it can be flagged without another test.
    return {.settings = {}, .file_not_taken = true};
  }

  Settings settings = file->settings;
  // An out-of-range interval is corrected rather than refused: 20 becomes 50 and 900 becomes 500.
  settings.key_repeat_ms = std::clamp<std::uint16_t>(settings.key_repeat_ms, 50, 500);
  return {.settings = settings, .file_not_taken = false};
}

std::string serialize(const Settings& settings) {
  std::string out = fmt::format("{{\n  \"{}\": {}", kVersionKey, kVersion);
  // Booleans format as true and false, which is also their JSON spelling, and the keys contain
  // nothing that needs escaping.
  for (const auto& flag : kFlags)
    out += fmt::format(",\n  \"{}\": {}", flag.key, settings.*flag.field);
  out += fmt::format(",\n  \"{}\": {}\n}}", kRepeatKey, settings.key_repeat_ms);
  return out;
}

std::filesystem::path set_aside_path(const std::filesystem::path& path) {
  auto bak = path;
  // Appending keeps the full file name, giving settings.json.bak; replacing the extension would
  // give settings.bak.
  bak += ".bak";
  return bak;
}

void flush_settings(const Settings& settings, WrittenSettings& written, UnreadSettingsFile& unread,
                    const std::filesystem::path& path) {
  auto text = serialize(settings);
  // An empty `written.text` compares unequal to every string, so in that state the file is
  // written.
  if (written.text == text) return;
  const auto log = logging::logger(kLog);

  if (unread.pending) {
    // The player's file could not be taken at start; keep it rather than
    // replace it with what this run made of the defaults.
    std::error_code ec;
    // The rename replaces an earlier .bak file, so only the latest untaken file is kept. If the
    // file has vanished in the meantime there is nothing to keep, and the write goes ahead.
    std::filesystem::rename(path, set_aside_path(path), ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      log->warn("settings: failed to write {}: cannot keep the old file as {}: {}", quoted(path),
                quoted(set_aside_path(path)), ec.message());
      // Returning with `pending` still set protects the old file: the next flush has to move it
      // before it may write.
      return;
    }
    if (!ec)
      log->warn("settings: kept the file that could not be read as {}",
                quoted(set_aside_path(path)));
    // Cleared as soon as the move is settled, even if the write below fails. Left set, a later
    // flush would move this client's own file over the player's kept copy.
    unread.pending = false;
  }

  if (const auto done = files::write_atomically(path, text); !done) {
    log->warn("settings: failed to write {}: {}", quoted(path), done.error().message());
    return;
  }
  // Recorded only after a successful write, because this text is what later flushes compare
  // against.
  written.text = std::move(text);
}

// A change mark without a different value costs only a serialization, since flush_settings stops
// at the equal text.
void save_settings(engine::World& world) {
  const auto& settings = world.res<Settings>();
  auto written = world.res_mut<WrittenSettings>();
  auto unread = world.res_mut<UnreadSettingsFile>();
  // Bookkeeping of the file only: nothing else follows these two.
  flush_settings(settings, written.bypass(), unread.bypass(), world.res<SettingsPath>().path);
}

}  // namespace game_ui::settings::persistence
