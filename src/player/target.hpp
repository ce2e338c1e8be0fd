// The combat target: the one creature the player attacks, with the number of
// the player's last change of it. Every change is sent with its number; a loss
// the server reports clears the target only when it quotes the current
// number, so a stale loss never clears a newer target. The target wears a red
// square that moves with it and goes when it is despawned.
#pragma once

#include <cstdint>
#include <optional>

#include <engine/ecs/observer.hpp>

#include "agent/components.hpp"

namespace engine {
class World;
}
namespace network::events {
struct TargetLost;
}

namespace player::target {

using agent::components::AgentId;

/// The attacked creature and the number of the last change (a resource).
struct CombatTarget {
  std::optional<AgentId> agent;
  std::uint32_t seq = 0;
  friend bool operator==(const CombatTarget&, const CombatTarget&) = default;
};

/// Marks the root of the target square. At most one exists.
struct TargetSquare {};

/// Removes the target square and, given an agent, draws one on its
/// creature, if the map knows its entity.
void refresh_target_square(engine::World& world, std::optional<AgentId> agent);

/// Sets (or, with none, clears) the combat target: the next number, the
/// square moved or removed, and the change sent to the server.
void change_combat_target(engine::World& world, std::optional<AgentId> agent);

/// Clears the target when the loss quotes the current number; sends nothing.
void on_target_lost(engine::World& world, engine::On<network::events::TargetLost>& event);

}  // namespace player::target
