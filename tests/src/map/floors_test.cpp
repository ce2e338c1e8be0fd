// The floor entities: sixteen distinct parents with identity transforms,
// made once at start-up by the map's plugin and kept across frames; and the
// floors shown around the player: his floor range less everything at and
// above the nearest roof over him or over a clear neighbour, applied to the
// floor entities only when it changes.
#include "map/floors.hpp"

#include <set>

#include <gtest/gtest.h>
#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

#include "map/plugin.hpp"
#include "player/components.hpp"
#include "src/map/map_app.hpp"

namespace {

using map::floors::shown_floors;
using map_tests::Position;
using map_tests::tile;
using namespace map_tests::ids;
using Span = std::pair<std::uint8_t, std::uint8_t>;

// The plugin is started alone here, without the fixture's state and resources, so the floor
// entities must not depend on them.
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
  // The set drops duplicates, so an entity used for two floors would make it smaller than the
  // floor count.
  EXPECT_EQ(distinct.size(), map::floors::kFloorCount);
  t.step();
  EXPECT_EQ(t.world().res<map::floors::FloorEntities>().floors, floors.floors);
}

// The items are listed bottom first, and the order matters because the roof rule looks at the
// bottom one.
struct Placed {
  Position tile;
  std::vector<std::uint16_t> items;
};

// The span holds the first and last shown floor, both included, so {7, 7} is the player's floor
// alone.
struct RoofCase {
  const char* name;
  Position player;
  std::vector<Placed> tiles;
  Span shown;
};

TEST(Floors, RoofsOverThePlayerAndHisClearNeighbours) {
  // A roof on floor r leaves r + 1 as the first shown floor. Each floor up is drawn one tile
  // further north-west, so (101, 101, 6) covers (100, 100, 7) as (100, 100, 6) stands straight
  // above it. A bottom item such as kArch counts straight above only when the tile below is
  // unknown or not clear, and when drawn over it only when that tile is clear. Above ground the
  // range starts as 0..7; below, it reaches two floors either way but not above floor 8.
  const RoofCase cases[] = {
      {"nothing above", {100, 100, 7}, {{{100, 100, 7}, {kGrass}}}, {0, 7}},
      {"ground straight above", {100, 100, 7}, {{{100, 100, 6}, {kGrass}}}, {7, 7}},
      {"ground drawn over the player's tile", {100, 100, 7}, {{{101, 101, 6}, {kGrass}}}, {7, 7}},
      {"ground two floors up", {100, 100, 7}, {{{100, 100, 5}, {kGrass}}}, {6, 7}},
      {"a roof that does not hide lets the scan go on",
       {100, 100, 7},
       {{{100, 100, 6}, {kRoof}}, {{100, 100, 5}, {kGrass}}},
       {6, 7}},
      {"over a clear east neighbour",
       {100, 100, 7},
       {{{101, 100, 7}, {kGrass}}, {{101, 100, 6}, {kGrass}}},
       {7, 7}},
      {"over an east neighbour that blocks sight",
       {100, 100, 7},
       {{{101, 100, 7}, {kStone}}, {{101, 100, 6}, {kGrass}}},
       {0, 7}},
      {"over the diagonal neighbour: never",
       {100, 100, 7},
       {{{99, 99, 7}, {kGrass}}, {{99, 99, 6}, {kGrass}}},
       {0, 7}},
      {"a bottom item above a clear tile",
       {100, 100, 7},
       {{{100, 100, 7}, {kGrass}}, {{100, 100, 6}, {kArch}}},
       {0, 7}},
      {"a bottom item above a tile that is not clear",
       {100, 100, 7},
       {{{100, 100, 7}, {kStone}}, {{100, 100, 6}, {kArch}}},
       {7, 7}},
      {"a bottom item above an unknown tile", {100, 100, 7}, {{{100, 100, 6}, {kArch}}}, {7, 7}},
      {"a bottom item drawn over a clear tile",
       {100, 100, 7},
       {{{100, 100, 7}, {kGrass}}, {{101, 101, 6}, {kArch}}},
       {7, 7}},
      {"a bottom item drawn over a tile that is not clear",
       {100, 100, 7},
       {{{100, 100, 7}, {kStone}}, {{101, 101, 6}, {kArch}}},
       {0, 7}},
      {"a bottom item that blocks sight is a roof both ways",
       {100, 100, 7},
       {{{100, 100, 7}, {kGrass}}, {{100, 100, 6}, {kWindow}}},
       {7, 7}},
      {"only the bottom item counts", {100, 100, 7}, {{{100, 100, 6}, {kBox, kGrass}}}, {0, 7}},
      {"floor 8: no scan", {100, 100, 8}, {{{100, 100, 7}, {kGrass}}}, {8, 10}},
      {"floor 10: a roof on floor 9", {100, 100, 10}, {{{100, 100, 9}, {kGrass}}}, {10, 12}},
      {"floor 10: floor 7 is not scanned", {100, 100, 10}, {{{100, 100, 7}, {kGrass}}}, {8, 12}},
      {"floor 0: no scan", {100, 100, 0}, {}, {0, 7}},
      {"at the far corner nothing wraps", {65535, 65535, 7}, {{{0, 0, 6}, {kGrass}}}, {0, 7}},
  };
  const auto configs = map_tests::item_configs();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The scan reads nothing but the map, so the tiles are filled in directly, without an app or
    // any tile description.
    map::storage::Map map;
    for (const auto& placed : c.tiles)
      for (auto id : placed.items)
        map.tiles[placed.tile].items.push_back(
            std::make_shared<const items::item::Item>(items::item::Item{configs.get({id}), 1}));
    EXPECT_EQ(shown_floors(map, c.player.x, c.player.y, c.player.z), c.shown);
  }
}

// The floor entities whose visibility the frame changed.
struct VisibilityWrites {
  int count = 0;
};

// The query takes in any entity with a Visibility, not just the floors, and the count adds up over
// frames until writes() resets it.
void count_visibility_writes(engine::World& world) {
  for (auto [v] : world.query<const engine::Visibility>(engine::Changed<engine::Visibility>{})) {
    static_cast<void>(v);
    ++world.res_mut<VisibilityWrites>().bypass().count;
  }
}

struct FloorVisibility : map_tests::MapApp {
  FloorVisibility() {
    t.insert_resource(VisibilityWrites{});
    // Counting in the last schedule lets it see what the frame's earlier schedules wrote.
    t.app().add_systems(engine::Last, engine::system<&count_visibility_writes>());
  }
  engine::Visibility visibility(std::size_t z) {
    const auto* v = world().get<engine::Visibility>(world().res<map::floors::FloorEntities>()[z]);
    // A floor without the component reads as Inherited, which differs from both values the test
    // looks for.
    return v == nullptr ? engine::Visibility::Inherited : *v;
  }
  // Reading also resets the count, so each call covers the frames since the call before.
  int writes() { return std::exchange(world().res_mut<VisibilityWrites>().bypass().count, 0); }
};

TEST_F(FloorVisibility, SetOnceForThePlayerAndAgainOnlyWhenTheSpanChanges) {
  t.step();
  EXPECT_EQ(writes(), 0);  // no player yet
  const engine::Entity player = world().spawn(player::components::Player{}, Position{100, 100, 7});
  t.step();
  // The floors are written as a set: 0 to 7 become visible and 8 to 15 hidden, which makes 16
  // writes.
  EXPECT_EQ(writes(), 16);
  for (std::size_t z = 0; z < 16; ++z) {
    SCOPED_TRACE(z);
    EXPECT_EQ(visibility(z), z <= 7 ? engine::Visibility::Visible : engine::Visibility::Hidden);
  }
  t.step();
  EXPECT_EQ(writes(), 0);

  // Grass straight above the player is a roof on floor 6, so the span goes from {0, 7} to {7, 7}.
  // All 16 floors are written again, including those whose value stays the same.
  ASSERT_TRUE(apply(tile({kGrass}), {100, 100, 6}));
  t.step();
  EXPECT_EQ(writes(), 16);
  EXPECT_EQ(visibility(6), engine::Visibility::Hidden);
  EXPECT_EQ(visibility(7), engine::Visibility::Visible);

  // Gone and back: the whole set is written again.
  world().despawn(player);
  // The frame without a player is needed: it makes the map forget the last span. The new player
  // gets the same {7, 7}, which would otherwise count as unchanged and write nothing.
  t.step();
  world().spawn(player::components::Player{}, Position{100, 100, 7});
  // Throws away whatever was counted up to here, so the next check sees just the frame after the
  // new player appears.
  writes();
  t.step();
  EXPECT_EQ(writes(), 16);
}

}  // namespace
