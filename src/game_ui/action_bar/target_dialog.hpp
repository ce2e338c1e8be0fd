// The aim dialog: a spell or item that works on something gets its aim
// before it goes into a slot. "Use on yourself" is chosen at first, so Ok
// always assigns; Cancel leaves the slot as it was.
#pragma once

#include <cstdint>

#include <engine/ecs/observer.hpp>

#include "game_ui/action_bar/state.hpp"
#include "game_ui/modal.hpp"

namespace engine {
class World;
}

namespace game_ui::action_bar::target_dialog {

/// On the dialog's root: the slot, the action waiting for its aim, the aim.
struct TargetDialog {
  std::uint16_t slot = 0;
  state::SlotAction action;
  state::Aim aim = state::Aim::Yourself;
};

/// On each option's indicator box: the option's aim.
struct AimIndicator {
  state::Aim aim = state::Aim::Yourself;
};

/// Opens the dialog unless one is open.
void on_open_target_dialog(engine::World& world, engine::On<state::OpenTargetDialog>& event);

/// Fills the indicator of the chosen aim of a changed dialog.
void update_aim_options(engine::World& world);

/// Ok puts the action with the chosen aim into the slot; any answer closes.
void on_target_dialog_button(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

}  // namespace game_ui::action_bar::target_dialog
