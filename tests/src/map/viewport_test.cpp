// The visible window: which tiles each floor keeps around a centre and the
// player, and the eviction that strips and drops the others once the centre
// or the player moved, keeping tiles that still hold creatures.
#include "map/viewport.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "player/components.hpp"
#include "src/map/map_app.hpp"

namespace {

using agent::components::AgentId;
using map::viewport::is_kept;
using map::viewport::ViewportCenter;
using map_tests::Position;
using map_tests::tile;
using namespace map_tests::ids;

TEST(Viewport, WhichTilesAreKept) {
  struct Case {
    const char* name;
    Position center;
    std::optional<Position> second;
    Position tile;
    bool kept;
  };
  // On the centre's own floor the east edge is x + 9 and the south edge y + 7, so centre (100,
  // 100) keeps (109, 107). Each floor up shifts the window by one: on floor 6 the east edge is 110
  // and x 92 falls out in the west. From centre x 65530 the east edge would be 65539, which cut to
  // 16 bits is 3; the last two cases pin that the window stops at 65535 instead.
  const Case cases[] = {
      {"south-east corner", {100, 100, 7}, {}, {109, 107, 7}, true},
      {"one past the east edge", {100, 100, 7}, {}, {110, 100, 7}, false},
      {"floor 6 shifts south-east", {100, 100, 7}, {}, {110, 108, 6}, true},
      {"floor 6's west edge", {100, 100, 7}, {}, {92, 100, 6}, false},
      {"below ground from the ground floor", {100, 100, 7}, {}, {100, 100, 8}, false},
      {"floor 12 from floor 10", {100, 100, 10}, {}, {98, 98, 12}, true},
      {"floor 7 from floor 10", {100, 100, 10}, {}, {103, 103, 7}, false},
      {"kept by the second position", {100, 100, 7}, Position{101, 100, 7}, {110, 100, 7}, true},
      {"near the low edge", {3, 2, 7}, {}, {0, 0, 7}, true},
      {"far edge: no wrap to small x", {65530, 100, 7}, {}, {3, 100, 7}, false},
      {"far edge: the last column", {65530, 100, 7}, {}, {65535, 100, 7}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_kept(c.center, c.second, c.tile), c.kept);
  }
}

TEST(Viewport, FloorRanges) {
  using R = std::pair<std::uint8_t, std::uint8_t>;
  // Centres on floors 0 to 7 share the range 0 to 7. Below that it is two floors either way, held
  // within 8 and 15: floor 8 gives 8 to 10, floor 15 gives 13 to 15.
  EXPECT_EQ(map::viewport::floor_range(0), (R{0, 7}));
  EXPECT_EQ(map::viewport::floor_range(7), (R{0, 7}));
  EXPECT_EQ(map::viewport::floor_range(8), (R{8, 10}));
  EXPECT_EQ(map::viewport::floor_range(10), (R{8, 12}));
  EXPECT_EQ(map::viewport::floor_range(15), (R{13, 15}));
}

struct Eviction : map_tests::MapApp {
  engine::Entity player = world().spawn(player::components::Player{}, Position{100, 100, 7});

  void set_center(Position p) { world().res_mut<ViewportCenter>().set_if_neq(ViewportCenter{p}); }
  // True for an entry without items too, so a stripped tile still counts as known.
  bool known(Position p) { return map().tiles.contains(p); }
};

TEST_F(Eviction, NothingGoesBeforeTheFirstCentre) {
  // The tile is far outside the player's window at (100, 100), yet without a centre the player
  // alone evicts nothing.
  ASSERT_TRUE(apply(tile({kGrass}), {300, 300, 7}));
  t.step();
  EXPECT_TRUE(known({300, 300, 7}));
}

TEST_F(Eviction, TilesOutsideBothWindowsAreStrippedAndDropped) {
  const Position inside{109, 107, 7};
  const Position outside{110, 100, 7};
  const Position with_creature{100, 100, 8};
  const Position bare{100, 90, 7};
  for (const auto& p : {inside, outside, with_creature}) ASSERT_TRUE(apply(tile({kGrass}), p));
  // Indexing creates an entry with no items. It is dropped like the others but has nothing to
  // strip, so it is missing from the queue expected below.
  map().tiles[bare];
  map().index_agent(AgentId{4}, with_creature, std::nullopt);
  // Empties the queue after the setup, so that what is drained later comes from the eviction.
  queue().positions.clear();

  set_center({100, 100, 7});
  t.step();
  EXPECT_TRUE(known(inside));
  EXPECT_FALSE(known(outside));
  EXPECT_FALSE(known(bare));
  ASSERT_TRUE(known(with_creature));
  EXPECT_TRUE(map().tiles.at(with_creature).items.empty());
  EXPECT_EQ(map().agents_on(with_creature).size(), 1U);
  auto queued = drain_queue();
  // The order in which tiles are evicted is not part of the test.
  std::ranges::sort(queued);
  EXPECT_EQ(queued, (std::vector<Position>{with_creature, outside}));
}

TEST_F(Eviction, TheWindowOfThePlayersNewTileKeepsTilesUntilTheCentreFollows) {
  set_center({100, 100, 7});
  t.step();
  const Position east{110, 100, 7};  // in the player's new window only
  const Position west{92, 100, 7};   // in the centre's window only
  for (const auto& p : {east, west}) ASSERT_TRUE(apply(tile({kGrass}), p));
  // The player is now a step ahead of the centre: x 110 is its window's new east edge, while x 92
  // is still the centre's west edge.
  world().insert(player, Position{101, 100, 7});
  t.step();
  EXPECT_TRUE(known(east));
  EXPECT_TRUE(known(west));
  // Both windows now start at x 93, so nothing holds the west tile any more.
  set_center({101, 100, 7});
  t.step();
  EXPECT_TRUE(known(east));
  EXPECT_FALSE(known(west));
}

TEST_F(Eviction, WithoutExactlyOnePlayerOnlyTheCentreCounts) {
  // This second player stands right on the far tile, but with two players neither position keeps
  // tiles.
  world().spawn(player::components::Player{}, Position{300, 300, 7});
  ASSERT_TRUE(apply(tile({kGrass}), {300, 300, 7}));
  ASSERT_TRUE(apply(tile({kGrass}), {100, 100, 7}));
  set_center({100, 100, 7});
  t.step();
  EXPECT_TRUE(known({100, 100, 7}));
  EXPECT_FALSE(known({300, 300, 7}));
}

TEST_F(Eviction, NothingRunsWhileNeitherCentreNorPlayerMoves) {
  set_center({100, 100, 7});
  t.step();
  // Applied after the frame that handled the new centre, so the tile stays, though it lies outside
  // both windows.
  ASSERT_TRUE(apply(tile({kGrass}), {300, 300, 7}));
  t.step();
  EXPECT_TRUE(known({300, 300, 7}));
}

}  // namespace
