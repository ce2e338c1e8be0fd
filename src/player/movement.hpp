// The player's own walking: one queue of steps and turns fed by the keys and
// by computed paths, taken at the pace of the player's step timer. A step is
// checked against the map, sent and played at once, and stays in flight
// until the server answers it; a new step waits for the last animation, the
// step timer (three times as long on diagonals) and that answer.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

#include <engine/ecs/entity.hpp>
#include <engine/ecs/observer.hpp>
#include <engine/time/timer.hpp>

#include "agent/components.hpp"
#include "map/position.hpp"

namespace engine {
class World;
}
namespace network::events {
struct PlayerWalk;
struct PlayerWalkDenied;
struct PlayerPosition;
struct AgentChangedDirection;
}  // namespace network::events
namespace agent::movement {
struct UpdateElevation;
}
namespace player::events {
struct MovePlayer;
struct ChangePlayerDirection;
}  // namespace player::events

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

  /// What the step timer was last timed for.
  struct Pace {
    /// The player's creature that took the step.
    engine::Entity walker;
    std::uint16_t speed = 0;
    /// The destination's ground speed; none: the timer was left as it was.
    std::optional<std::uint16_t> ground;
    WalkingDirection direction = WalkingDirection::North;
  };
  /// None until the first step is timed.
  std::optional<Pace> pace;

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

/// The step time of the player onto `tile` in `direction`: the creature step
/// time of his speed and the tile's ground speed, three times as long on a
/// diagonal, never longer than the longest step; 0 at speed 0; none for a
/// tile without ground speed.
std::optional<std::uint32_t> player_step_ms(std::uint16_t speed,
                                            std::optional<std::uint16_t> ground_speed,
                                            WalkingDirection direction);

/// A key step: the queue holds only it, and an automatic walk ends.
void on_player_walk(engine::World& world, engine::On<events::MovePlayer>& event);
/// A key turn replaces the last queued entry.
void on_player_change_direction(engine::World& world,
                                engine::On<events::ChangePlayerDirection>& event);
/// Takes the next entry when the last step is over and answered. The step
/// under way follows the creature it was timed for: a new speed re-times the
/// step timer and the creature's glide, and a new character (the player
/// described anew) ends it with the step in flight. At speed 0 a step is
/// refused like one onto a blocked tile.
void process_move_queue(engine::World& world);
/// The elevation of the tile the player is taken to stand on.
void update_player_elevation(engine::World& world);
void on_update_elevation_player(engine::World& world,
                                engine::On<agent::movement::UpdateElevation>& event);
/// The game camera looks at the middle of the player's tile.
void center_on_player(engine::World& world);

/// The server confirmed a step: the prediction holds, is corrected, or is
/// asked about; the tiles that came into view are applied.
void on_ack_walk(engine::World& world, engine::On<network::events::PlayerWalk>& event);
/// The server refused the step: back to its source, and a waiting action or
/// automatic walk searches a new way from there.
void on_walk_denied(engine::World& world, engine::On<network::events::PlayerWalkDenied>& event);
/// The server says where the player is; a floor the map does not have is
/// ignored (logged).
void on_player_position(engine::World& world, engine::On<network::events::PlayerPosition>& event);
/// A turn of the player's own creature was confirmed.
void player_changed_direction_ack(engine::World& world,
                                  engine::On<network::events::AgentChangedDirection>& event);

}  // namespace player::movement
