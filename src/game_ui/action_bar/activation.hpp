// Using a slot, by a click on its cell or by its hotkey: the slot's action
// and aim become the request player control makes for the same gesture. Any
// running targeting ends first, also for an empty slot; nothing is sent to
// the server from here.
#pragma once

#include <engine/ecs/observer.hpp>

#include "game_ui/action_bar/state.hpp"

namespace engine {
class World;
}

namespace game_ui::action_bar::activation {

/// Carries out the used slot's action with its aim.
void on_action_slot_activated(engine::World& world, engine::On<state::ActionSlotActivated>& event);

}  // namespace game_ui::action_bar::activation
