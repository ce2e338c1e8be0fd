// Filling a slot with an item the player picked with the mouse: a multi-use
// item asks for its aim first, a usable one goes into the slot as it is, and
// any other item is refused with a notice.
#pragma once

#include <engine/ecs/observer.hpp>

#include "player/interaction/mode.hpp"

namespace engine {
class World;
}

namespace game_ui::action_bar::assign_item {

/// Puts the picked item into the slot the pick was started for.
void on_object_picked(engine::World& world,
                      engine::On<player::interaction::mode::ObjectPicked>& event);

}  // namespace game_ui::action_bar::assign_item
