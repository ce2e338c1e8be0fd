#include "map/floors.hpp"

#include <engine/ecs/world.hpp>
#include <engine/transform/transform.hpp>

namespace map::floors {

void setup_floors(engine::World& world) {
  FloorEntities entities;
  for (auto& floor : entities.floors) floor = world.spawn(engine::Transform{});
  world.insert_resource(entities);
}

}  // namespace map::floors
