// Creatures outside the visible window are hidden, not removed: the server
// removes them when it means to. The window is the map's, around its centre
// or around the player's creature.
#pragma once

#include <optional>

#include "map/position.hpp"

namespace engine {
class World;
}

namespace agent::viewport {

/// The tile of the player's creature when exactly one exists.
std::optional<map::position::Position> player_position(engine::World& world);

/// Hides creatures outside the window and shows those inside (their floor
/// still decides), writing only changes; nothing before the first centre.
void hide_agents_outside_viewport(engine::World& world);

}  // namespace agent::viewport
