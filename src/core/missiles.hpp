// Missiles: a projectile the server shows flying in a straight line from one
// tile to another. Each is one entity drawn like an effect (same records,
// same group materials), its sprite picked by the direction of flight, moved
// along its path by game time and despawned in the frame it arrives. It
// stays a child of its start floor for the whole flight.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include <engine/ecs/observer.hpp>
#include <engine/ecs/world.hpp>
#include <engine/time/clock.hpp>

#include "map/position.hpp"

namespace network::events {
struct LaunchMissile;
}

namespace core::missiles {

/// The order of missiles among the things of their tile (over everything).
inline constexpr float kMissileSub = 176.0F;

/// A missile in flight (component).
struct Missile {
  /// Game time flown so far.
  engine::Nanos elapsed{0};
  /// Game time from start to target.
  engine::Nanos duration{0};
  /// The sheet's cell size, which decides the placement shift.
  std::array<float, 2> sprite_size{};
  map::position::Position start;
  map::position::Position target;
};

/// The cell of the 3 x 3 direction pattern for a flight by (dx, dy) tiles (y
/// growing southwards): one of eight 45-degree sectors counter-clockwise
/// from east, centred on the eight directions.
std::array<std::uint32_t, 2> direction_pattern(float dx, float dy);

/// Flight time: 150 ms times the square root of the straight-line distance
/// in tiles between the two tiles, floors not counted, whole milliseconds.
std::chrono::milliseconds flight_duration(const map::position::Position& start,
                                          const map::position::Position& target);

/// Observer of `LaunchMissile`: spawns the missile on its start tile. A launch
/// onto its own tile is ignored; a missile the assets lack, or a start floor
/// without a floor entity, is logged and ignored.
void on_launch_missile(engine::World& world, engine::On<network::events::LaunchMissile>& on);

/// Moves every missile by the frame's game time and despawns those that have
/// arrived (Update, in game).
void fly_missiles(engine::World& world);

/// Observer of the removal of `Missile` (also on despawn): gives its slot back.
void on_remove_missile(engine::World& world, engine::On<engine::OnRemove<Missile>>& on);

/// Leaving the game: despawns every missile.
void cleanup_session(engine::World& world);

}  // namespace core::missiles
