// The dialog that sets a slot's hotkey: it shows the key pressed last (with
// Ctrl, Shift and Alt), warns when that key belongs to another slot or to a
// built-in action, and binds it on Ok. Enter and Escape answer the dialog and
// are never captured; a dialog above it takes the keys away from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <engine/ecs/observer.hpp>

#include "game_ui/action_bar/state.hpp"
#include "game_ui/modal.hpp"
#include "player/hotkey.hpp"
#include "player/keyboard.hpp"

namespace engine {
class World;
}

namespace game_ui::action_bar::hotkey_dialog {

/// On the dialog's root: the slot and the key that Ok binds.
struct HotkeyDialog {
  std::uint16_t slot = 0;
  std::optional<player::hotkey::Hotkey> pending;
};

/// Marks the text showing the pending key.
struct HotkeyFieldText {};

/// Marks the warning text.
struct HotkeyWarningText {};

/// The warning for `pending` in the dialog of `slot`; empty when none.
std::string warning(const player::keyboard::Keybinds& keybinds, std::uint16_t slot,
                    const std::optional<player::hotkey::Hotkey>& pending);

/// Opens the dialog unless one is open.
void on_open_hotkey_dialog(engine::World& world, engine::On<state::OpenHotkeyDialog>& event);

/// Takes the first named key pressed this frame into the topmost dialog,
/// when that is a hotkey dialog.
void capture_hotkey(engine::World& world);

/// Shows a changed dialog's key and warning.
void refresh_hotkey_dialog(engine::World& world);

/// Ok binds (a reserved key keeps the dialog open), Clear unbinds, Cancel closes.
void on_hotkey_dialog_button(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

}  // namespace game_ui::action_bar::hotkey_dialog
