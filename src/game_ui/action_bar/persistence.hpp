// Each character's action bar in its own file: read on entering the game,
// written again after each change when its text differs from the text last
// read or written, always by an atomic replacement. A file this client cannot
// use is moved aside to "{id}.json.bak" before it is first overwritten, so a
// player's bar is never lost to a newer client's format or a damaged file.
#pragma once

#include <cstdint>
#include <filesystem>

#include "conf/paths.hpp"
#include "game_ui/action_bar/file_format.hpp"
#include "game_ui/action_bar/state.hpp"
#include "player/keyboard.hpp"

namespace engine {
class World;
}

namespace game_ui::action_bar::persistence {

/// The folder of the action-bar files (a resource): "actionbars" in the
/// per-user data folder unless one was inserted first.
struct ActionBarFolder {
  std::filesystem::path path = conf::paths::data_dir() / "actionbars";
};

/// The file of a character: "{id}.json" in `folder`. The id is a number, so
/// the name never leaves the folder.
std::filesystem::path file_path(const std::filesystem::path& folder, std::uint32_t character_id);

/// The slot records of the bar and of the slot bindings of `keybinds`.
file_format::SlotRecords merge_slots(const state::ActionBar& bar,
                                     const player::keyboard::Keybinds& keybinds);

/// Writes the file of the session's character when its text differs from
/// `written`; a failed write leaves `written` as it was, so the text is tried
/// again. Without a character nothing is written.
void flush_action_bar(const state::ActionBar& bar, const player::keyboard::Keybinds& keybinds,
                      state::WrittenActionBar& written, const std::filesystem::path& folder);

/// `flush_action_bar` with the world's resources.
void save_action_bar(engine::World& world);

/// On entering the game: fills `ActionBar` and the slot bindings from the
/// character's file, without unknown items.
void load_action_bar(engine::World& world);

/// Once per session, with the first spell list that holds a spell: empties
/// the spell slots whose spell is not listed. An empty list clears nothing.
void prune_unknown_spells(engine::World& world);

}  // namespace game_ui::action_bar::persistence
