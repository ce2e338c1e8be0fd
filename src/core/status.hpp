// The player's status flags (poisoned, burning, in a fight, ...) as the
// server last sent them: one bit per status, replaced whole by every update.
// The HUD shows one icon per set bit.
#pragma once

#include <cstdint>

#include <engine/ecs/observer.hpp>

#include "network/events.hpp"

namespace engine {
class World;
}

namespace core::status {

/// The set of the player's status flags; 0 means none.
struct PlayerStatuses {
  std::uint32_t flags = 0;
};

/// Takes the server's value, marking the resource changed even when the
/// value is the same, so readers always see an update.
void on_player_status_updated(engine::World& world,
                              engine::On<network::events::PlayerStatusUpdated>& event);

}  // namespace core::status
