// The window rule the server shares with the client: which tiles a map
// description covers and which ones a step brings into view, in the order
// the client pairs them with the tiles it receives.
#include "tools/devserver/game/world.hpp"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/make_assets/items.hpp"

namespace {

namespace world = devserver::game::world;
using devserver::protocol::Position;
using devserver::protocol::WalkDirection;

TEST(World, WindowShiftsOneTilePerFloorAndStopsAtTheWorldsEdge) {
  struct Case {
    Position center;
    std::uint8_t floor;
    int x_start, x_end, y_start, y_end;
  };
  const Case cases[] = {
      {{100, 100, 7}, 7, 92, 109, 94, 107},  {{100, 100, 7}, 6, 93, 110, 95, 108},
      {{100, 100, 7}, 0, 99, 116, 101, 114}, {{100, 100, 9}, 11, 90, 107, 92, 105},
      {{3, 2, 7}, 7, 0, 12, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.center.x << "," << c.center.y << "," << int(c.center.z)
                                      << " floor " << int(c.floor));
    const world::Window w = world::window(c.center, c.floor);
    EXPECT_EQ(w.x_start, c.x_start);
    EXPECT_EQ(w.x_end, c.x_end);
    EXPECT_EQ(w.y_start, c.y_start);
    EXPECT_EQ(w.y_end, c.y_end);
  }
}

TEST(World, FloorsInViewAreAllAboveGroundOrTwoEitherWayBelowIt) {
  const std::pair<std::uint8_t, std::vector<std::uint8_t>> cases[] = {
      {0, {0, 1, 2, 3, 4, 5, 6, 7}}, {7, {0, 1, 2, 3, 4, 5, 6, 7}}, {8, {8, 9, 10}},
      {9, {8, 9, 10, 11}},           {12, {10, 11, 12, 13, 14}},    {15, {13, 14, 15}},
  };
  for (const auto& [z, floors] : cases) EXPECT_EQ(world::floors_seen_from(z), floors) << int(z);
}

std::vector<Position> row(int y, int x_from, int x_to) {
  std::vector<Position> out;
  for (int x = x_from; x <= x_to; ++x) out.push_back({std::uint16_t(x), std::uint16_t(y), 7});
  return out;
}

std::vector<Position> column(int x, int y_from, int y_to) {
  std::vector<Position> out;
  for (int y = y_from; y <= y_to; ++y) out.push_back({std::uint16_t(x), std::uint16_t(y), 7});
  return out;
}

std::vector<Position> join(std::vector<Position> a, const std::vector<Position>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A step onto (100, 100, 7): the window is x 92..109, y 94..107.
TEST(World, AStepBringsItsNewEdgeIntoViewRowFirstCornerOnce) {
  const std::pair<WalkDirection, std::vector<Position>> cases[] = {
      {WalkDirection::North, row(94, 92, 109)},
      {WalkDirection::South, row(107, 92, 109)},
      {WalkDirection::East, column(109, 94, 107)},
      {WalkDirection::West, column(92, 94, 107)},
      {WalkDirection::NorthEast, join(row(94, 92, 109), column(109, 95, 107))},
      {WalkDirection::NorthWest, join(row(94, 92, 109), column(92, 95, 107))},
      {WalkDirection::SouthEast, join(row(107, 92, 109), column(109, 94, 106))},
      {WalkDirection::SouthWest, join(row(107, 92, 109), column(92, 94, 106))},
  };
  for (const auto& [direction, positions] : cases) {
    SCOPED_TRACE(std::string(devserver::protocol::name_of(direction)));
    EXPECT_EQ(world::expansion({100, 100, 7}, 7, direction), positions);
  }
}

TEST(World, AStepsAcknowledgementCarriesTheEdgeOfEveryFloorInView) {
  const auto ack = world::walk_ack({100, 100, 7}, WalkDirection::SouthEast);
  EXPECT_EQ(ack.position, (Position{100, 100, 7}));
  ASSERT_EQ(ack.tiles.size(), 8u);
  for (std::uint8_t floor = 0; floor <= 7; ++floor) {
    EXPECT_EQ(ack.tiles[floor].floor, floor);
    EXPECT_EQ(ack.tiles[floor].tiles.size(), 31u);
  }
}

// The demo asset set is what the client knows: every item of the island must be in it, and
// a tile the server refuses must be one the client would not step on either (else the client
// would walk where the server says no, or refuse what the server allows).
TEST(World, IsMadeOfTheDemoItemsAndBlocksWhereTheirConfigurationSays) {
  std::map<std::uint16_t, bool> can_walk;
  for (const auto& item : make_assets::item_configs())
    can_walk[item["id"].get<std::uint16_t>()] = item["can_walk"];
  for (std::uint16_t x = 70; x <= 130; ++x) {
    for (std::uint16_t y = 76; y <= 124; ++y) {
      const Position p{x, y, world::kGroundFloor};
      bool walkable = true;
      for (const auto& entry : world::tile_at(p)) {
        ASSERT_TRUE(can_walk.contains(entry.id)) << "item " << entry.id << " at " << x << "," << y;
        walkable = walkable && can_walk[entry.id];
      }
      EXPECT_EQ(world::walkable(p), walkable) << x << "," << y;
    }
  }
}

}  // namespace
