// The player's own walking: one queue of steps and turns fed by the keys and
// by computed paths, taken at the pace of the player's step timer. A step is
// checked against the map, sent and played at once, and stays in flight
// until the server answers it; a new step waits for the last animation, the
// step timer (three times as long on diagonals) and that answer.
#pragma once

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

namespace player::movement {

using agent::components::FacingDirection;
using agent::components::WalkingDirection;
using map::position::Position;

/// One queued entry: a step or a turn.
struct Movement {
  struct Walk {
    WalkingDirection direction;
    friend bool operator==(Walk, Walk) = default;
  };
  struct Turn {
    FacingDirection direction;
    friend bool operator==(Turn, Turn) = default;
  };
  std::variant<Walk, Turn> value;
  friend bool operator==(const Movement&, const Movement&) = default;
};

/// The player's queue of moves and the state of the step in flight (a resource).
struct MovementQueue {
  std::deque<Movement> queue;
  /// Paces the steps; restarted with each step's duration.
  engine::Timer step_timer{engine::Nanos{0}, engine::TimerMode::Once};
  /// Where the unanswered step leads.
  std::optional<Position> expected_position;
  /// A turn was sent and not yet confirmed.
  bool awaiting_turn = false;
  /// The direction of the unanswered step.
  std::optional<WalkingDirection> pending_direction;

  /// A step was sent and not answered yet.
  bool in_flight() const { return expected_position.has_value() && pending_direction.has_value(); }
  /// Replaces the queue with one step per direction.
  void replace_with_path(const std::vector<WalkingDirection>& path);
};

/// The elevation in pixels of the tile the player stands on (a resource).
struct PlayerElevation {
  float value = 0.0F;
  friend bool operator==(const PlayerElevation&, const PlayerElevation&) = default;
};

}  // namespace player::movement
