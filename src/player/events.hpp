// The player's own events and the handlers of the server's description of
// the player and of his equipment: the description spawns the own creature
// with `Player` and the `PlayerInventory`; slot and capacity updates keep the
// inventory current. Walking and turning go through `MovePlayer` and
// `ChangePlayerDirection`, which only the key routing triggers.
#pragma once

#include <engine/ecs/observer.hpp>

#include "agent/components.hpp"

namespace engine {
class World;
}

namespace player::events {

/// Walk one step in `direction` (queued; a key step cancels an automatic walk).
struct MovePlayer {
  agent::components::WalkingDirection direction = agent::components::WalkingDirection::North;
  friend bool operator==(const MovePlayer&, const MovePlayer&) = default;
};

/// Turn on the spot to face `direction`.
struct ChangePlayerDirection {
  agent::components::FacingDirection direction = agent::components::FacingDirection::North;
  friend bool operator==(const ChangePlayerDirection&, const ChangePlayerDirection&) = default;
};

}  // namespace player::events
