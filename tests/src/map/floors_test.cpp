// The floor entities: sixteen distinct parents with identity transforms,
// made once at start-up by the map's plugin and kept across frames.
#include "map/floors.hpp"

#include <set>

#include <engine/ecs/world.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/transform/transform.hpp>
#include <gtest/gtest.h>

#include "map/plugin.hpp"

namespace {

TEST(Floors, StartUpMakesSixteenFloorParentsWithIdentityTransforms) {
  engine::testing::TestApp t;
  t.app().add_plugin<map::MapPlugin>();
  t.step();
  ASSERT_TRUE(t.world().has_resource<map::floors::FloorEntities>());
  const auto floors = t.world().res<map::floors::FloorEntities>();
  std::set<engine::Entity> distinct;
  for (std::size_t z = 0; z < map::floors::kFloorCount; ++z) {
    const engine::Entity floor = floors[z];
    distinct.insert(floor);
    ASSERT_TRUE(t.world().alive(floor));
    EXPECT_EQ(*t.world().get<engine::Transform>(floor), engine::Transform{});
    EXPECT_TRUE(t.world().has<engine::GlobalTransform>(floor));
    EXPECT_TRUE(t.world().parent(floor).is_null());
  }
  EXPECT_EQ(distinct.size(), map::floors::kFloorCount);
  t.step();
  EXPECT_EQ(t.world().res<map::floors::FloorEntities>().floors, floors.floors);
}

}  // namespace
