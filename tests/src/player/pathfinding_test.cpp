#include "player/pathfinding.hpp"

#include <gtest/gtest.h>

namespace {

using agent::components::WalkingDirection;
using map::minimap::MinimapData;
using map::position::Position;
using player::pathfinding::compute_path;
using player::pathfinding::compute_path_adjacent_to_both;
using player::pathfinding::compute_path_to_adjacent;
using Directions = std::vector<WalkingDirection>;
using Path = std::optional<Directions>;
constexpr auto N = WalkingDirection::North;
constexpr auto S = WalkingDirection::South;
constexpr auto E = WalkingDirection::East;
constexpr auto W = WalkingDirection::West;

// Open ground of one speed over [x0, x1] x [y0, y1] on floor 7.
void fill(MinimapData& cells, int x0, int y0, int x1, int y1, std::uint8_t speed) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) cells.store({std::uint16_t(x), std::uint16_t(y), 7}, speed, 0);
  }
}

// Where each direction list leads from `start`.
Position walk(Position p, const Directions& path) {
  for (auto d : path) p = *player::pathfinding::step(p, d);
  return p;
}

TEST(Successors, CostsByCellAndDirection) {
  MinimapData cells;
  fill(cells, 99, 99, 101, 101, 100);
  cells.store({100, 99, 7}, 0, 0);  // seen and blocked
  cells.store({101, 101, 7}, 150, 0);
  const auto next = player::pathfinding::successors({100, 100, 7}, cells);
  const std::vector<std::pair<Position, std::uint32_t>> expected = {
      {{100, 101, 7}, 100}, {{101, 100, 7}, 100}, {{99, 100, 7}, 100}, {{101, 99, 7}, 300},
      {{99, 99, 7}, 300},   {{101, 101, 7}, 450}, {{99, 101, 7}, 300}};
  EXPECT_EQ(next, expected);
  // Outside every chunk, and never seen inside one, each costs 10.
  MinimapData none;
  EXPECT_EQ(player::pathfinding::successors({500, 500, 7}, none)[4].second, 30U);
  MinimapData unseen;
  unseen.store({0, 0, 7}, 100, 0);
  EXPECT_EQ(player::pathfinding::successors({5, 5, 7}, unseen)[0].second, 10U);
}

TEST(Successors, NeverWrapPastTheEdgesOfTheWorld) {
  const MinimapData cells;
  EXPECT_EQ(player::pathfinding::successors({0, 0, 7}, cells).size(), 3U);
  EXPECT_EQ(player::pathfinding::successors({65535, 65535, 7}, cells).size(), 3U);
  EXPECT_EQ(player::pathfinding::step({0, 5, 7}, W), std::nullopt);
  EXPECT_EQ(player::pathfinding::step({5, 65535, 7}, S), std::nullopt);
  // No path crosses the edge, however close the goal is across it.
  EXPECT_EQ(compute_path({0, 5, 7}, {0, 3, 7}, cells), (Path{{N, N}}));
}

TEST(ComputePath, RoundBlockedCellsAndThroughUnseenOnes) {
  MinimapData cells;
  fill(cells, 90, 90, 110, 110, 150);
  EXPECT_EQ(compute_path({100, 100, 7}, {100, 97, 7}, cells), (Path{{N, N, N}}));
  cells.store({100, 99, 7}, 0, 0);
  const auto round = compute_path({100, 100, 7}, {100, 97, 7}, cells);
  ASSERT_TRUE(round);
  EXPECT_EQ(walk({100, 100, 7}, *round), (Position{100, 97, 7}));
  EXPECT_NE(*round, (Directions{N, N, N}));
  // A never-seen cell costs 10: the straight way through it is the cheapest.
  MinimapData holes;
  fill(holes, 90, 90, 110, 110, 150);
  holes.chunks.clear();
  fill(holes, 100, 100, 100, 100, 150);
  EXPECT_EQ(compute_path({100, 100, 7}, {100, 97, 7}, holes), (Path{{N, N, N}}));
}

TEST(ComputePath, TwoStraightStepsBeatOneDiagonal) {
  MinimapData cells;
  fill(cells, 95, 95, 105, 105, 100);
  const auto path = compute_path({100, 100, 7}, {101, 101, 7}, cells);
  // The diagonal costs 300, two straight steps 200.
  ASSERT_TRUE(path);
  EXPECT_EQ(path->size(), 2U);
  EXPECT_EQ(walk({100, 100, 7}, *path), (Position{101, 101, 7}));
}

TEST(ComputePath, LimitsOfDistanceAndFloor) {
  const MinimapData cells;
  EXPECT_EQ(compute_path({100, 100, 7}, {151, 100, 7}, cells), std::nullopt);
  EXPECT_EQ(compute_path({100, 100, 7}, {150, 100, 7}, cells), (Path{Directions(50, E)}));
  EXPECT_EQ(compute_path({100, 100, 7}, {100, 97, 6}, cells), std::nullopt);
  EXPECT_EQ(compute_path({100, 100, 7}, {100, 100, 7}, cells), (Path{Directions{}}));
}

TEST(ComputePath, AGoalSeenAndBlockedEndsInsideTheBox) {
  // Every other tile of the floor is never seen: an unbounded search would
  // wander over the whole floor before giving up.
  MinimapData cells;
  cells.store({120, 100, 7}, 0, 0);
  EXPECT_EQ(compute_path({100, 100, 7}, {120, 100, 7}, cells), std::nullopt);
  // Walled in on all sides: no way, however cheap the world around.
  MinimapData walled;
  fill(walled, 119, 99, 121, 101, 0);
  walled.store({120, 100, 7}, 100, 0);
  EXPECT_EQ(compute_path({100, 100, 7}, {120, 100, 7}, walled), std::nullopt);
}

// The box's corner case: the cheapest way of all leaves the box and takes
// more than 50 steps, while a dearer 2-step way lies inside. Taken literally,
// the search finds the cheap long way and then refuses it for its length
// ("There is no way."); searching inside the box finds the short way. The
// short way is the answer: the player stands two tiles from the goal.
TEST(ComputePath, TheShortWayInsideTheBoxWinsOverACheaperOneOutside) {
  MinimapData cells;
  fill(cells, 49, 49, 151, 151, 254);
  fill(cells, 101, 100, 150, 100, 1);  // a fast lane east along y = 100
  fill(cells, 100, 102, 150, 102, 1);  // and back west along y = 102
  // Beyond x = 150 the cells stay unseen (cost 10): the lanes meet there.
  for (int y = 99; y <= 103; ++y)
    cells.chunks.at(map::minimap::ChunkKey::of({151, 100, 7}))
        .cells[map::minimap::MinimapChunk::cell_index(151, std::uint16_t(y))] = {};
  EXPECT_EQ(compute_path({100, 100, 7}, {100, 102, 7}, cells), (Path{{S, S}}));
}

TEST(ComputePathToAdjacent, EndsNextToTheTarget) {
  const MinimapData cells;
  EXPECT_EQ(compute_path_to_adjacent({100, 100, 7}, {101, 101, 7}, cells), (Path{Directions{}}));
  EXPECT_EQ(compute_path_to_adjacent({100, 100, 7}, {100, 100, 7}, cells), (Path{Directions{}}));
  EXPECT_EQ(compute_path_to_adjacent({100, 100, 7}, {101, 101, 6}, cells), std::nullopt);
  EXPECT_EQ(compute_path_to_adjacent({100, 100, 7}, {151, 100, 7}, cells),
            (Path{Directions(50, E)}));
  EXPECT_EQ(compute_path_to_adjacent({100, 100, 7}, {152, 100, 7}, cells), std::nullopt);
  const auto near = compute_path_to_adjacent({100, 100, 7}, {100, 104, 7}, cells);
  ASSERT_TRUE(near);
  EXPECT_EQ(walk({100, 100, 7}, *near), (Position{100, 103, 7}));
}

TEST(ComputePathAdjacentToBoth, EndsWithinOneTileOfEach) {
  const MinimapData cells;
  EXPECT_EQ(compute_path_adjacent_to_both({105, 100, 7}, {100, 100, 7}, {103, 100, 7}, cells),
            std::nullopt);
  const auto path =
      compute_path_adjacent_to_both({105, 100, 7}, {100, 100, 7}, {102, 100, 7}, cells);
  ASSERT_TRUE(path);
  EXPECT_EQ(walk({105, 100, 7}, *path).x, 101);
  EXPECT_EQ(compute_path_adjacent_to_both({101, 100, 7}, {100, 100, 7}, {102, 101, 7}, cells),
            (Path{Directions{}}));
  EXPECT_EQ(compute_path_adjacent_to_both({100, 100, 7}, {100, 101, 6}, {100, 102, 6}, cells),
            std::nullopt);
  EXPECT_EQ(compute_path_adjacent_to_both({100, 100, 7}, {152, 100, 7}, {152, 101, 7}, cells),
            std::nullopt);
  EXPECT_EQ(
      compute_path_adjacent_to_both({100, 100, 7}, {151, 100, 7}, {151, 101, 7}, cells)->size(),
      50U);
}

TEST(PathToDirections, SignedSixteenBitDifferences) {
  using player::pathfinding::path_to_directions;
  EXPECT_EQ(path_to_directions({{5, 5, 7}, {6, 4, 7}, {6, 5, 7}, {5, 6, 7}}),
            (Directions{WalkingDirection::NorthEast, S, WalkingDirection::SouthWest}));
  EXPECT_EQ(path_to_directions({{0, 5, 7}, {65535, 5, 7}}), (Directions{W}));
  EXPECT_EQ(path_to_directions({{5, 5, 7}, {7, 5, 7}, {7, 3, 7}, {7, 3, 7}}),
            (Directions{N, N, N}));
  EXPECT_EQ(path_to_directions({{5, 5, 7}}), Directions{});
}

}  // namespace
