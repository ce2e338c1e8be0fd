// Tile descriptions into the map: one tile's items, elevation events and
// minimap cell; a floor's description placed by the window rule, near the
// world's edges too, and stopped by an unknown item; the tiles that enter
// the window with each step direction; and descriptions on floors the map
// does not have.
#include "map/events.hpp"

#include <gtest/gtest.h>

#include "src/map/map_app.hpp"
#include "support/log_capture.hpp"

namespace {

using agent::components::AgentId;
using agent::components::WalkingDirection;
using map::minimap::MinimapTile;
using map_tests::Position;
using map_tests::tile;
using namespace map_tests::ids;

struct UpdateTile : map_tests::MapApp {};

// The whole list is checked before anything is written: the box ahead of 999 neither reaches the
// map nor raises an elevation event.
TEST_F(UpdateTile, AnUnknownItemChangesNothingAndReportsTheClientOutdated) {
  const Position p{100, 100, 7};
  ASSERT_TRUE(apply(tile({kGrass}), p));
  const auto cell = minimap().get_tile(p);
  EXPECT_FALSE(apply(tile({kGrass, kBox, 999}), p));
  EXPECT_EQ(map_tests::ids_on(map(), p), (std::vector<std::uint16_t>{kGrass}));
  EXPECT_EQ(minimap().get_tile(p), cell);
  EXPECT_EQ(triggered().outdated, 1);
  EXPECT_TRUE(triggered().elevations.empty());
}

TEST_F(UpdateTile, AnEmptyDescriptionClearsTheItemsAndKeepsTheCreatures) {
  const Position p{100, 100, 7};
  ASSERT_TRUE(apply(tile({kGrass, kBox}), p));
  // Creatures are indexed apart from the items, so replacing a tile's item list must leave this
  // entry alone.
  map().index_agent(AgentId{5}, p, std::nullopt);
  ASSERT_TRUE(apply(tile({}), p));
  EXPECT_TRUE(map().tiles.at(p).items.empty());
  EXPECT_EQ(map().agents_on(p).size(), 1U);
  // The cell is still recorded for an empty tile, with speed and colour both 0.
  EXPECT_EQ(minimap().get_tile(p), (MinimapTile{true, 0, 0}));
}

TEST_F(UpdateTile, TheListEndsAtTheFirstEmptyEntry) {
  auto d = tile({kGrass});
  // Entry 1 stays empty, so the box in entry 2 lies past the end of the list and is not read.
  d[2] = std::pair{items::item::ItemId{kBox}, std::uint8_t{3}};
  ASSERT_TRUE(apply(d, {100, 100, 7}));
  EXPECT_EQ(map_tests::ids_on(map(), {100, 100, 7}), (std::vector<std::uint16_t>{kGrass}));
}

// The speed is 0 when an item cannot be walked on or is avoided, and also when the ground has no
// speed of its own. The colour comes from the topmost item that has one: the wall's 180 covers the
// grass's 24, while a box has no colour and lets 24 through.
TEST_F(UpdateTile, TheMinimapCellOfAPile) {
  struct Case {
    const char* name;
    std::initializer_list<std::uint16_t> items;
    MinimapTile cell;
  };
  const Case cases[] = {
      {"ground speed capped at 254", {kMud}, {true, 254, 0}},
      {"ground speed and colour", {kGrass}, {true, 150, 24}},
      {"an avoided item", {kGrass, kFire}, {true, 0, 24}},
      {"ground under a wall: the wall's colour", {kGrass, kWall}, {true, 0, 180}},
      {"colour of a lower item when the top has none", {kGrass, kBox}, {true, 150, 24}},
      {"walkable without a ground speed", {kRoad}, {true, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(apply(tile(c.items), {100, 100, 7}));
    EXPECT_EQ(minimap().get_tile({100, 100, 7}), c.cell);
  }
}

TEST_F(UpdateTile, TheSameDescriptionTwiceWritesTheCellOnce) {
  const Position p{1000, 2000, 7};
  ASSERT_TRUE(apply(tile({kGrass}), p));
  // Chunks are indexed by tile / 64, so 1000 gives 15 and 2000 gives 31. The reference is kept
  // across the later updates, which touch this same chunk and add no other.
  auto& chunk = minimap().chunks.at({15, 31, 7});
  EXPECT_TRUE(chunk.dirty);
  EXPECT_TRUE(chunk.redraw);
  // Both flags are reset by hand, so a flag found set further down can only come from the update
  // just before it.
  chunk.dirty = false;
  chunk.redraw = false;
  ASSERT_TRUE(apply(tile({kGrass}), p));
  EXPECT_FALSE(chunk.dirty);
  EXPECT_FALSE(chunk.redraw);
  ASSERT_TRUE(apply(tile({kGrass, kWall}), p));
  EXPECT_TRUE(chunk.dirty);
  EXPECT_TRUE(chunk.redraw);
}

TEST_F(UpdateTile, ElevationEventsOnlyWhenThePileChangesHeight) {
  const Position p{100, 100, 7};
  struct Case {
    const char* name;
    std::initializer_list<std::uint16_t> items;
    bool event;
  };
  // The order of the cases matters, as each one is compared with the pile the previous one left.
  // Two boxes give 8 + 8 = 16 and a third gives 24, but a fourth triggers nothing, so 24 is the
  // greatest height that counts here. Road and rug have no elevation and leave the sum at 16.
  const Case cases[] = {
      {"two elevated items", {kGrass, kBox, kBox}, true},
      {"the same heights again", {kGrass, kBox, kBox}, false},
      {"other items of the same heights", {kRoad, kBox, kRug, kBox}, false},
      {"a third elevated item", {kGrass, kBox, kBox, kBox}, true},
      {"a fourth one", {kGrass, kBox, kBox, kBox, kBox}, false},
      {"all gone", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    triggered().elevations.clear();
    ASSERT_TRUE(apply(tile(c.items), p));
    EXPECT_EQ(triggered().elevations, c.event ? std::vector<Position>{p} : std::vector<Position>{});
  }
}

TEST_F(UpdateTile, AFloorAboveFifteenIsIgnoredWithAWarning) {
  support::LogCapture log;
  // A floor out of range returns false like an unknown item does, but it must not report the
  // client outdated; the two failures differ in that event.
  EXPECT_FALSE(apply(tile({kGrass}), {100, 100, 16}));
  EXPECT_TRUE(map().tiles.empty());
  EXPECT_TRUE(minimap().chunks.empty());
  EXPECT_EQ(triggered().outdated, 0);
  const auto warnings = log.texts("map::events", spdlog::level::warn);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("floor 16"), std::string::npos) << warnings[0];
}

struct DescribeMap : map_tests::MapApp {
  // The set of positions the map holds.
  std::vector<Position> known() {
    std::vector<Position> out;
    for (const auto& [p, _] : map().tiles) out.push_back(p);
    std::ranges::sort(out);
    return out;
  }
};

// The bounds are int because a 16-bit counter could never pass 65535 and the loop would not end at
// the far edge. The result is sorted the same way as known(), so the two can be compared directly.
std::vector<Position> block(int x0, int x1, int y0, int y1, std::uint8_t z) {
  std::vector<Position> out;
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      out.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), z});
  std::ranges::sort(out);
  return out;
}

TEST_F(DescribeMap, TilesLandInTheWindowOfTheirFloor) {
  struct Case {
    Position center;
    std::uint8_t floor;
    std::vector<Position> tiles;
  };
  // On the centre's own floor the window runs from 8 columns west to 9 east and from 6 rows north
  // to 7 south, 18 by 14 tiles. Each floor up shifts it by +1 on both axes and each floor down by
  // -1. Around (3, 2) it would start at (-5, -4), so it is cut to 0..12 by 0..9.
  const Case cases[] = {
      {{100, 100, 7}, 7, block(92, 109, 94, 107, 7)},
      {{100, 100, 7}, 6, block(93, 110, 95, 108, 6)},
      {{100, 100, 7}, 8, block(91, 108, 93, 106, 8)},
      {{3, 2, 7}, 7, block(0, 12, 0, 9, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} floor {}", c.center, c.floor));
    // A fresh map for each case, since known() would otherwise still list the tiles of the case
    // before.
    world().insert_resource(map::storage::Map{});
    queue().positions.clear();
    world().trigger(describe(c.center, c.floor, tile({kGrass})));
    EXPECT_EQ(known(), c.tiles);
    EXPECT_EQ(queue().size(), c.tiles.size());
    EXPECT_EQ(center(), c.center);
  }
}

TEST_F(DescribeMap, ColumnsAndRowsComeFromTheDescriptionsOwnIndexes) {
  // Near the low edge, column n and row i of the description land on x = n, y = i.
  auto e = describe({3, 2, 7}, 7, tile({kGrass}));
  // Rows are 18 entries long, so this is row 4, column 5. It lands on x = 5 and not on 5 - 5 = 0:
  // columns are counted from the cut edge of the window, and columns 13 to 17 are not placed.
  e.tiles[4 * 18 + 5] = tile({kWall});
  world().trigger(std::move(e));
  EXPECT_EQ(map_tests::ids_on(map(), {5, 4, 7}), (std::vector<std::uint16_t>{kWall}));
  // The queue holds rows in order, columns within a row.
  const auto queued = drain_queue();
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued.front(), (Position{0, 0, 7}));
  EXPECT_EQ(queued[1], (Position{1, 0, 7}));
  EXPECT_EQ(queued.back(), (Position{12, 9, 7}));
}

TEST_F(DescribeMap, AnUnknownItemStopsTheDescriptionAndKeepsTheCentre) {
  world().trigger(describe({50, 50, 7}, 7, tile({kGrass})));
  ASSERT_EQ(center(), (Position{50, 50, 7}));
  queue().positions.clear();
  auto e = describe({100, 100, 7}, 7, tile({kGrass}));
  // Entry 9 is row 0, column 9, the tile (101, 94). Entries 0 to 8, x = 92 to 100, are applied and
  // queued before it and are not undone.
  e.tiles[9] = tile({kGrass, 999});
  world().trigger(std::move(e));
  EXPECT_EQ(queue().size(), 9U);
  EXPECT_EQ(queue().positions.back(), (Position{100, 94, 7}));
  EXPECT_TRUE(map().tiles.contains({100, 94, 7}));
  EXPECT_FALSE(map().tiles.contains({101, 94, 7}));
  // The centre moves only when a description has been placed to its end, so the earlier one stays.
  EXPECT_EQ(center(), (Position{50, 50, 7}));
  EXPECT_EQ(triggered().outdated, 1);
}

TEST_F(DescribeMap, NearTheFarEdgeNothingWrapsToTheNearEdge) {
  world().trigger(describe({65530, 65532, 7}, 7, tile({kGrass})));
  // Columns 65522..65535 and rows 65526..65535 exist; nothing past them wraps.
  EXPECT_EQ(known(), block(65522, 65535, 65526, 65535, 7));
  EXPECT_EQ(center(), (Position{65530, 65532, 7}));
}

TEST_F(DescribeMap, AFloorAboveFifteenIsIgnoredWithAWarning) {
  struct Case {
    const char* name;
    Position center;
    std::uint8_t floor;
  };
  const Case cases[] = {
      {"the described floor", {100, 100, 7}, 200},
      // A centre 9 floors above floor 7 would shift the window by 9 tiles.
      {"the centre's floor", {100, 100, 16}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::LogCapture log;
    world().trigger(describe(c.center, c.floor, tile({kGrass})));
    EXPECT_TRUE(map().tiles.empty());
    EXPECT_TRUE(minimap().chunks.empty());
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(center(), std::nullopt);
    const auto warnings = log.texts("map::events", spdlog::level::warn);
    ASSERT_EQ(warnings.size(), 1U);
    // The larger of the two floors is the one out of range in both cases: 200 in the first and 16
    // in the second.
    const auto named = fmt::format("floor {}", std::max(c.center.z, c.floor));
    EXPECT_NE(warnings[0].find(named), std::string::npos) << warnings[0];
  }
}

struct TileChanged : map_tests::MapApp {};

TEST_F(TileChanged, AppliesAndQueuesAnyTileAndRefusesUnknownItems) {
  // No window test: a tile far from any centre is applied.
  world().trigger(network::events::TileChanged{{{5000, 5000, 3}, tile({kGrass})}});
  EXPECT_EQ(map_tests::ids_on(map(), {5000, 5000, 3}), (std::vector<std::uint16_t>{kGrass}));
  // Draining also empties the queue, which the check after the refused tile relies on.
  EXPECT_EQ(drain_queue(), (std::vector<Position>{{5000, 5000, 3}}));

  world().trigger(network::events::TileChanged{{{5000, 5000, 3}, tile({999})}});
  EXPECT_EQ(map_tests::ids_on(map(), {5000, 5000, 3}), (std::vector<std::uint16_t>{kGrass}));
  // A refused tile must not be queued, as nothing on it has changed.
  EXPECT_TRUE(queue().empty());
  EXPECT_EQ(triggered().outdated, 1);
}

std::vector<Position> run(int x0, int x1, int y0, int y1) { return block(x0, x1, y0, y1, 7); }

// The parts are joined without sorting, because the order is checked too: the row comes first,
// then the column.
std::vector<Position> concat(std::vector<Position> a, const std::vector<Position>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(IterExpansion, TheTilesEachStepBringsIntoView) {
  struct Case {
    WalkingDirection direction;
    std::vector<Position> positions;
  };
  // Stepping onto (100, 100, 7), floor 7: window 92..109 x 94..107.
  const Case cases[] = {
      {WalkingDirection::North, run(92, 109, 94, 94)},
      {WalkingDirection::South, run(92, 109, 107, 107)},
      {WalkingDirection::East, run(109, 109, 94, 107)},
      {WalkingDirection::West, run(92, 92, 94, 107)},
      {WalkingDirection::NorthEast, concat(run(92, 109, 94, 94), run(109, 109, 95, 107))},
      {WalkingDirection::NorthWest, concat(run(92, 109, 94, 94), run(92, 92, 95, 107))},
      {WalkingDirection::SouthEast, concat(run(92, 109, 107, 107), run(109, 109, 94, 106))},
      {WalkingDirection::SouthWest, concat(run(92, 109, 107, 107), run(92, 92, 94, 106))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{}", c.direction));
    EXPECT_EQ(map::events::iter_expansion({100, 100, 7}, 7, c.direction), c.positions);
  }
  // 18 + 13 = 31; counting the corner twice would give 32.
  EXPECT_EQ(map::events::iter_expansion({100, 100, 7}, 7, WalkingDirection::SouthEast).size(), 31U);
}

TEST(IterExpansion, OtherFloorsShiftAndTheListEndsAtTheFarEdge) {
  EXPECT_EQ(map::events::iter_expansion({100, 100, 7}, 6, WalkingDirection::West),
            block(93, 93, 95, 108, 6));
  // The window's row ends past 65535: the row stops there, and the column
  // that would follow is left out rather than paired with the row's tiles.
  const auto edge = map::events::iter_expansion({65530, 100, 7}, 7, WalkingDirection::NorthEast);
  EXPECT_EQ(edge, block(65522, 65535, 94, 94, 7));
  // The new column would be at x = 65530 + 9 = 65539, past the last tile, so no tile enters.
  EXPECT_TRUE(map::events::iter_expansion({65530, 100, 7}, 7, WalkingDirection::East).empty());
}

}  // namespace
