// The 16 floor parent entities of the map and which of them are shown.
// Everything drawn on floor z is a child of floor z's entity, so showing or
// hiding that one entity shows or hides the whole floor. The entities live
// from start-up to the end of the program, across game sessions; their
// transforms stay the identity. The floors shown are the player's floor
// range, less those at and above the nearest roof over or beside him.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include <engine/ecs/entity.hpp>

namespace engine {
class World;
}

namespace map::storage {
class Map;
}

namespace map::floors {

/// The number of floors, 0 (highest) to 15 (deepest); 7 is the ground.
inline constexpr std::size_t kFloorCount = 16;

/// The parent entity of each floor, indexed by floor (a resource).
struct FloorEntities {
  std::array<engine::Entity, kFloorCount> floors{};

  /// The parent of floor `z`; `z` must be below `kFloorCount`.
  engine::Entity operator[](std::size_t z) const { return floors[z]; }
};

/// Spawns the floor entities for floors 0 to 15 in that order, each with an
/// identity transform, and inserts `FloorEntities` (Startup).
void setup_floors(engine::World& world);

/// The first and last floor shown to a player standing at (x, y, z): the
/// floor range of z, with its top lowered to just below the nearest roof
/// found over the player's tile or over a clear neighbour of it.
std::pair<std::uint8_t, std::uint8_t> shown_floors(const storage::Map& map, std::uint16_t x,
                                                   std::uint16_t y, std::uint8_t z);

/// PostUpdate system with the floor span it last applied: sets every floor
/// entity Visible or Hidden when the shown span changes. Without exactly
/// one player it forgets the span, so the next player sets all 16 again.
struct UpdateFloorsVisibility {
  std::optional<std::pair<std::uint8_t, std::uint8_t>> applied;
  void operator()(engine::World& world);
};

}  // namespace map::floors
