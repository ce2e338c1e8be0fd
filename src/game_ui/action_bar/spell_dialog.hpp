// The spell dialog: the spell book as a list, one row per spell in the
// book's order. A row is selected by a click and confirmed by Ok, Enter or a
// second click on it within 0.4 s; an aimable spell then goes on to the aim
// dialog, any other one into the slot without an aim.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <engine/ecs/observer.hpp>

#include "core/spells.hpp"
#include "game_ui/action_bar/state.hpp"
#include "game_ui/modal.hpp"

namespace engine {
class World;
}

namespace game_ui::action_bar::spell_dialog {

/// The longest gap between the two clicks of a double click, in seconds.
inline constexpr float kDoubleClickSeconds = 0.4f;

/// On the dialog's root.
struct AssignSpellDialog {
  std::uint16_t slot = 0;
  /// The spell of the row clicked last.
  std::optional<core::spells::SpellId> selected;
  /// A row click that may be the first of a double click, with its time.
  std::optional<std::pair<core::spells::SpellId, float>> last_click;
};

/// On each row: its spell.
struct SpellRow {
  core::spells::SpellId spell = 0;
};

/// A primary click on the row of `spell` at `now` seconds; true when it
/// completes a double click.
bool click_row(AssignSpellDialog& dialog, core::spells::SpellId spell, float now);

/// Opens the dialog unless one is open.
void on_open_assign_spell_dialog(engine::World& world,
                                 engine::On<state::OpenAssignSpellDialog>& event);

/// Highlights the selected row of a changed dialog.
void update_spell_row_highlight(engine::World& world);

/// Ok assigns the selected spell (or asks for its aim); other answers close.
void on_assign_spell_button(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

}  // namespace game_ui::action_bar::spell_dialog
