// The 16 floor parent entities of the map. Everything drawn on floor z is a
// child of floor z's entity, so showing or hiding that one entity shows or
// hides the whole floor. The entities live from start-up to the end of the
// program, across game sessions; their transforms stay the identity.
#pragma once

#include <array>
#include <cstddef>

#include <engine/ecs/entity.hpp>

namespace engine {
class World;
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

}  // namespace map::floors
