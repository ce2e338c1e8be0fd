/*
 * Checks how entities print, index before generation, and that index and generation together tell
 * them apart, both when compared and when hashed in a set.
 */
#include <engine/ecs/entity.hpp>

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

TEST(Entity, NullAndDebugForm) {
  EXPECT_TRUE(engine::Entity::null().is_null());
  EXPECT_EQ(fmt::format("{}", engine::Entity{12, 3}), "12v3");
  EXPECT_EQ(fmt::format("{}", engine::Entity::null()), "Entity(null)");
}

TEST(Entity, GenerationDistinguishesReusedSlots) {
  std::unordered_set<engine::Entity> seen{{4, 0}, {4, 1}};
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_NE((engine::Entity{4, 0}), (engine::Entity{4, 1}));
}

}  // namespace
