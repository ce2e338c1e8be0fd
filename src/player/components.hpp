// The player's own character: the one creature entity that carries `Player`
// besides its `Agent` and tile `Position`. Exactly one exists while the game
// runs; systems that read it do nothing while there is not exactly one.
#pragma once

#include "agent/components.hpp"

namespace player::components {

/// Marks the player's own creature entity.
struct Player {
  agent::components::AgentId id;
  friend bool operator==(const Player&, const Player&) = default;
};

}  // namespace player::components
