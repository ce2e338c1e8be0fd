// The death dialog: opened once when the server reports the character's
// death during the game; it freezes the session, and its button ends the
// session so that the character list is shown again.
#pragma once

#include <engine/ecs/world.hpp>

#include "game_ui/modal.hpp"
#include "network/events.hpp"

namespace game_ui::death {

/// On the death dialog's root.
struct DeathModal {};

/// Opens the death dialog in the game unless it is open already.
void on_player_died(engine::World& world, engine::On<network::events::PlayerDied>& event);
/// The death dialog's button ends the session as a death.
void on_dismiss(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

}  // namespace game_ui::death
