// Creature steps, turns, teleports and elevation. A step moves the creature's
// `Position` to the destination at once and glides its drawing there over
// the step time; further moves the server reports meanwhile wait in the
// creature's queue and play one after another, never faster. A teleport
// waits for the running step to end. While a creature glides it carries
// `Moving`; its draw-order key follows the glide point.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <variant>

#include <engine/ecs/observer.hpp>
#include <engine/time/timer.hpp>

#include "agent/components.hpp"
#include "map/position.hpp"

namespace engine {
class World;
}
namespace network::events {
struct AgentChangedDirection;
struct TeleportAgent;
}  // namespace network::events

namespace agent::movement {

/// Starts a creature's step (triggered globally).
struct StartAgentMove {
  /// The creature's index among those of the destination tile, when known.
  std::optional<std::uint8_t> stack;
  components::AgentId agent_id;
  components::WalkingDirection direction = components::WalkingDirection::North;
};

/// The elevation of the tile at `position` has just changed (triggered
/// globally by the map's tile update).
struct UpdateElevation {
  map::position::Position position;
  friend bool operator==(const UpdateElevation&, const UpdateElevation&) = default;
};

/// A step the server reported while the creature was busy.
struct QueuedStep {
  std::uint8_t stack = 0;
  components::WalkingDirection direction = components::WalkingDirection::North;
  map::position::Position from;
  friend bool operator==(const QueuedStep&, const QueuedStep&) = default;
};

/// A teleport that arrived behind queued steps.
struct QueuedTeleport {
  std::uint8_t stack = 0;
  map::position::Position to;
  friend bool operator==(const QueuedTeleport&, const QueuedTeleport&) = default;
};

/// One waiting move: a step or a teleport.
using QueuedMove = std::variant<QueuedStep, QueuedTeleport>;

/// The moves a creature has still to play, oldest first.
struct MoveQueue {
  std::deque<QueuedMove> moves;
};

/// A step being played: its timer runs from 0 to the step time.
struct Moving {
  engine::Timer timer{engine::Nanos{0}, engine::TimerMode::Once};
  map::position::Position from;
  map::position::Position to;
};

/// A teleport to apply once the creature stands.
struct ShouldTeleport {
  map::position::Position to;
  std::uint8_t stack = 0;
};

/// A step's `timer`, timed for `old_ms`, re-timed for `new_ms`: its length
/// scaled by new / old (a step the server timed its own way keeps its
/// proportion), at most the longest step, with the share already played
/// kept. A length of 0 ends the step at its next tick; a finished timer is
/// given back as it is.
engine::Timer retime_step(const engine::Timer& timer, std::uint32_t old_ms, std::uint32_t new_ms);

/// Observer of `StartAgentMove`: turns the creature, moves its `Position` to
/// the destination and starts the glide, or places it at once on a tile
/// without ground speed.
void on_start_agent_move(engine::World& world, engine::On<StartAgentMove>& on);

/// Advances every running step and ends those whose time is up.
void move_agent(engine::World& world);

/// Starts the front move of every idle creature with a queue, one per frame.
void process_agent_move_queues(engine::World& world);

/// Applies the waiting teleports of creatures that stand.
void teleport_agents(engine::World& world);

/// Observer of the server's (or the player's own) turn.
void on_agent_change_direction(engine::World& world,
                               engine::On<network::events::AgentChangedDirection>& on);

/// Observer of a teleport: queued behind waiting moves, else made waiting.
void on_teleport_agent(engine::World& world, engine::On<network::events::TeleportAgent>& on);

/// Observer of a changed pile height: re-places the creatures standing there.
void on_update_elevation(engine::World& world, engine::On<UpdateElevation>& on);

/// Keys standing creatures whose tile or stacking slot changed.
void sync_agent_draw_order(engine::World& world);

}  // namespace agent::movement
