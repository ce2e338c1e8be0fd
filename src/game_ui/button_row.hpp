// The row of Options, Skills and Logout buttons: a small window without a
// title bar, built straight into the right dock when the game is entered.
// Each button's click stops there and triggers its event.
#pragma once

#include <engine/ecs/world.hpp>

namespace game_ui::button_row {

/// OnEnter(InGame) system: builds the row into the one right dock; nothing
/// without exactly one.
void spawn_button_row(engine::World& world);

}  // namespace game_ui::button_row
