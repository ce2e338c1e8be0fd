// The character selection dialog: one row per character of the account, a
// click selects, a second click on the same row within 0.4 s plays, the
// arrows move the selection without wrapping, Ok and Enter play, Cancel and
// Escape go back to the sign-in form. Playing records the character, asks
// for its game token and waits in `EnteringGame`. The dialog lives exactly
// as long as the `CharacterList` phase. However many characters or however
// long their names, the list keeps to its dialog: it scrolls (with the wheel,
// and to keep the selected row in view) and each row is one line cut at its
// edge.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <engine/ecs/world.hpp>

#include "game_ui/modal.hpp"
#include "network/login.hpp"

namespace game_ui::login::charlist {

/// A click that did not play a character: the row and the clock reading.
struct LastClick {
  std::size_t row = 0;
  float seconds = 0;
  friend bool operator==(const LastClick&, const LastClick&) = default;
};

/// On the dialog's root.
struct CharacterListDialog {
  /// Index into the character list of the selected row.
  std::size_t selected = 0;
  /// Emptied when a double click plays, so a third click starts afresh.
  std::optional<LastClick> last_click{};
};

/// On the list of rows, the node that scrolls.
struct CharacterListBox {};

/// The most the list grows before it scrolls, in logical pixels.
inline constexpr float kListHeight = 220.0f;

/// On each row; its index into the character list.
struct CharacterRow {
  std::size_t index = 0;
};

/// Triggered globally: play the selected character.
struct ConfirmCharacter {};

/// Two clicks on one row closer together than this play it.
inline constexpr float kDoubleClickSeconds = 0.4f;

/// The row's label: "Ann (8) — Knight".
std::string row_label(const network::login::CharacterSummary& character);

/// OnEnter(LoginPhase::CharacterList): drops the pending phase and opens the
/// dialog with the first row selected.
void spawn_character_list(engine::World& world);

/// OnExit(LoginPhase::CharacterList): despawns every dialog with everything
/// under it.
void despawn_character_list(engine::World& world);

/// Update, while in `CharacterList`: ArrowUp and ArrowDown move the
/// selection, stopping at the first and the last row.
void keyboard_navigation(engine::World& world);

/// Update, after `keyboard_navigation`: when a dialog changed, paints the
/// selected row and clears the others, and scrolls the selected row into
/// view.
void update_row_highlight(engine::World& world);

/// Ok plays, Cancel goes back to the sign-in form; only for this dialog.
void on_charlist_dialog_button(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

/// Records the selected character, asks for its game token and moves to
/// `EnteringGame`; nothing unless exactly one dialog is open and the
/// selection names a character.
void on_confirm_character(engine::World& world, engine::On<ConfirmCharacter>& event);

}  // namespace game_ui::login::charlist
