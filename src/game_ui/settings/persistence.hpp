// The settings file: "settings.json" in the data folder, one JSON object with
// a version and the options. Reading never fails (a file that cannot be taken
// gives the defaults and a log line); writing replaces the file atomically and
// only when the text differs from what the file is known to hold. A file that
// existed but could not be taken is kept aside before it is first replaced.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <engine/ecs/world.hpp>

#include "game_ui/settings/state.hpp"

namespace game_ui::settings::persistence {

/// The one version of the file this client reads and writes.
inline constexpr std::uint32_t kVersion = 1;

/// Where the settings file lives; the plugin inserts the data folder's one
/// unless a test or an embedding inserted its own first.
struct SettingsPath {
  std::filesystem::path path;
};

/// The text the file is known to hold; nothing means "write without comparing".
struct WrittenSettings {
  std::optional<std::string> text;
};

/// A file that was there but could not be taken, still to be moved aside to
/// `<name>.bak` before the first write replaces it.
struct UnreadSettingsFile {
  bool pending = false;
};

/// The file's contents once taken: the options and the version found.
struct SettingsFile {
  std::uint32_t version = 0;
  state::Settings settings;
};

/// Parses the file's text; the error is the parser's description of the fault.
std::expected<SettingsFile, std::string> parse_settings_file(std::string_view text);

/// What reading the file gave: the options in effect, and whether a file
/// existed that was not taken (and so must not be silently overwritten).
struct LoadedSettings {
  state::Settings settings;
  bool file_not_taken = false;
};

/// Reads and checks the file at `path`; logs and falls back to the defaults
/// for any file that cannot be taken. Clamps the key repeat to 50..500.
LoadedSettings read_settings(const std::filesystem::path& path);

/// The file's text for `settings`, in its one written form.
std::string serialize(const state::Settings& settings);

/// The sibling a file that could not be taken is kept as ("settings.json.bak").
std::filesystem::path set_aside_path(const std::filesystem::path& path);

/// Writes `settings` to `path` unless `written` already holds its text; moves
/// an untaken file aside first. Failures are logged and leave `written` as
/// it was, so the next change tries again.
void flush_settings(const state::Settings& settings, WrittenSettings& written,
                    UnreadSettingsFile& unread, const std::filesystem::path& path);

/// Update system: flushes the current options (run when they changed).
void save_settings(engine::World& world);

}  // namespace game_ui::settings::persistence
