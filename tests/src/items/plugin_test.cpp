// What the items' plugin registers: the records, the redraw queue and the
// drawn tiles from the start, the record buffer from the first frame, and
// the upload of the records only while the game runs.
#include "items/plugin.hpp"

#include <gtest/gtest.h>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include "core/game_state.hpp"
#include "items/instancing.hpp"
#include "items/material.hpp"
#include "map/plugin.hpp"

namespace {

using items::material::ItemInstances;
using items::material::LoadedMaterials;

TEST(ItemsPlugin, RecordsGoUpOnlyInTheGame) {
  engine::testing::TestApp t;
  t.app().init_state(core::GameState::LoadingAssets);
  t.app().add_plugin<map::MapPlugin>();
  t.app().add_plugin<items::ItemsPlugin>();
  engine::World& world = t.world();
  ASSERT_TRUE(world.has_resource<ItemInstances>());
  EXPECT_FALSE(world.res<ItemInstances>().dirty());
  EXPECT_TRUE(world.has_resource<items::instancing::ChangedTileQueue>());
  EXPECT_TRUE(world.has_resource<items::instancing::ItemState>());

  t.step();
  ASSERT_TRUE(world.has_resource<LoadedMaterials>());
  EXPECT_EQ(world.res<LoadedMaterials>().buffer.get()->bytes.size(), 1u);
  world.res_mut<ItemInstances>().bypass().allocate();
  t.step();
  EXPECT_TRUE(world.res<ItemInstances>().dirty()) << "not in the game: no upload";

  engine::set_next_state(world, core::GameState::InGame);
  t.step();
  EXPECT_FALSE(world.res<ItemInstances>().dirty());
  EXPECT_EQ(world.res<LoadedMaterials>().buffer.get()->bytes.size(), 32u);
}

}  // namespace
