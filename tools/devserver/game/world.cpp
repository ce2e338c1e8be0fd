/*
 * Computes the island from coordinates alone, so a tile has no stored state and can be asked for
 * in any order. A position goes through `tile_at`, which lays the landscape over `ground_tile`,
 * and `walkable` judges the finished stack. For the client, `window` gives the rectangle a floor
 * shows, `describe_floor` fills all of it, and `walk_ack` sends just the edge that `expansion`
 * lists for each floor in view. These take their tiles from a `TileSource`, so a session can put
 * its own changes in place of `tile_at`.
 */
#include "tools/devserver/game/world.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "tools/devserver/game/landscape.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game::world {

namespace {

namespace ids = make_assets::catalog::items;
using protocol::ItemEntry;

// The island, beach included.
constexpr int kWest = 80, kEast = 120, kNorth = 86, kSouth = 114;
// The house's walls (the floor lies inside them); its door is a gap in the south wall.
constexpr int kHouseWest = 104, kHouseEast = 110, kHouseNorth = 94, kHouseSouth = 99;
constexpr int kDoorX = 107;
// The pond.
constexpr int kPondWest = 95, kPondEast = 97, kPondNorth = 90, kPondSouth = 91;

// Trees and coins must lie outside the house and the pond, because `ground_tile` returns for those
// areas before it looks here.
constexpr std::array<std::pair<int, int>, 5> kTrees{
    {{92, 95}, {95, 104}, {88, 100}, {113, 108}, {101, 92}}};
constexpr std::pair<int, int> kCoins{101, 102};
constexpr std::uint8_t kCoinCount = 25;

bool inside(int x, int y, int west, int east, int north, int south) {
  return x >= west && x <= east && y >= north && y <= south;
}

// Returns 0 where no wall stands. Corners are tested first, since a tile such as (104, 94) is on a
// side and an end at once. The door (107, 99) is on the south end but yields 0, so only floor is
// laid there.
std::uint16_t house_wall(int x, int y) {
  const bool side = x == kHouseWest || x == kHouseEast;
  const bool end = y == kHouseNorth || y == kHouseSouth;
  if (side && end) return ids::wall_corner;
  if (side) return ids::wall_vertical;
  if (end && !(y == kHouseSouth && x == kDoorX)) return ids::wall_horizontal;
  return 0;
}

// The order of the tests decides what wins: water, then the house, then open land. Items are
// pushed bottom first, so the ground must be the first entry and a wall, tree or chest comes after
// it.
Tile ground_tile(int x, int y) {
  if (!inside(x, y, kWest, kEast, kNorth, kSouth) ||
      inside(x, y, kPondWest, kPondEast, kPondNorth, kPondSouth)) {
    return {{ids::water, 0}};
  }
  if (inside(x, y, kHouseWest, kHouseEast, kHouseNorth, kHouseSouth)) {
    Tile tile{{ids::stone_floor, 0}};
    if (const std::uint16_t wall = house_wall(x, y)) tile.push_back({wall, 0});
    if (x == kChest.x && y == kChest.y) tile.push_back({ids::chest, 0});
    return tile;
  }
  const bool beach = x == kWest || x == kEast || y == kNorth || y == kSouth;
  Tile tile{{beach ? ids::sand : ids::grass, 0}};
  if (std::ranges::find(kTrees, std::pair(x, y)) != kTrees.end()) tile.push_back({ids::tree, 0});
  if (std::pair(x, y) == kCoins) tile.push_back({ids::gold_coin, kCoinCount});
  return tile;
}

// The items the demo asset set marks as not walkable, so server and client agree on walls.
bool blocks(std::uint16_t item) {
  return item == ids::water || item == ids::wall_horizontal || item == ids::wall_vertical ||
         item == ids::wall_corner || item == ids::tree || item == ids::chest ||
         landscape::blocks(item);
}

// The casts wrap rather than clamp: an x of -1 becomes 65535, which is what makes `step` wrap at
// the edges of the map.
Position at(int x, int y, std::uint8_t z) {
  return Position{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), z};
}

}  // namespace

// The clock is read anew on each call, so what the landscape is told about the coins can differ
// between two calls for the same position.
Tile tile_at(Position p) {
  // The landscape lays what shows the map's items to a new player over the island.
  return landscape::tile_at(
      p, [](Position q) { return q.z == kGroundFloor ? ground_tile(q.x, q.y) : Tile{}; },
      landscape::coins_shown(std::chrono::steady_clock::now()));
}

// An empty tile counts as not walkable, so a floor without ground can't be entered. One blocking
// item anywhere in the stack is enough to close the tile.
bool walkable(Position p) {
  const Tile tile = tile_at(p);
  return !tile.empty() &&
         std::ranges::none_of(tile, [](const ItemEntry& e) { return blocks(e.id); });
}

Position step(Position from, WalkDirection direction) {
  int dx = 0;
  int dy = 0;
  switch (direction) {
    case WalkDirection::North: dy = -1; break;
    case WalkDirection::South: dy = 1; break;
    case WalkDirection::East: dx = 1; break;
    case WalkDirection::West: dx = -1; break;
    case WalkDirection::NorthEast: dx = 1, dy = -1; break;
    case WalkDirection::NorthWest: dx = -1, dy = -1; break;
    case WalkDirection::SouthEast: dx = 1, dy = 1; break;
    case WalkDirection::SouthWest: dx = -1, dy = 1; break;
  }
  return at(from.x + dx, from.y + dy, from.z);
}

// For a centre of (100, 100, 7), floor 7 gives columns 92 to 109 and rows 94 to 107; floor 5 has d
// = 2 and gives 94 to 111 and 96 to 109. Below the centre's floor d is negative and the shift goes
// north-west. Each end is clamped by itself, so a window at the map's edge gets narrower.
Window window(Position center, std::uint8_t floor) {
  const int d = static_cast<int>(center.z) - static_cast<int>(floor);
  return Window{std::max(center.x + d - 8, 0), std::max(center.x + d + 9, 0),
                std::max(center.y + d - 6, 0), std::max(center.y + d + 7, 0)};
}

// Above ground the answer is the same for every z: 0 to 7. Underground z = 8 gives 8 to 10, z = 10
// gives 8 to 12 and z = 15 gives 13 to 15, so the two ranges never mix.
std::vector<std::uint8_t> floors_seen_from(std::uint8_t z) {
  std::vector<std::uint8_t> floors;
  const int first = z <= kGroundFloor ? 0 : std::max(z - 2, 8);
  const int last = z <= kGroundFloor ? kGroundFloor : std::min(z + 2, 15);
  for (int f = first; f <= last; ++f) floors.push_back(static_cast<std::uint8_t>(f));
  return floors;
}

protocol::server::DescribeMap describe_floor(Position center, std::uint8_t floor,
                                             const TileSource& tiles) {
  protocol::server::DescribeMap map;
  map.center = center;
  map.floor = floor;
  const Window w = window(center, floor);
  for (std::size_t row = 0; row < protocol::kMapRows; ++row) {
    for (std::size_t column = 0; column < protocol::kMapColumns; ++column) {
      // Tiles are stored row by row: the index grows by one per column and by `kMapColumns` per
      // row.
      map.tiles[row * protocol::kMapColumns + column] =
          tiles(at(w.x_start + static_cast<int>(column), w.y_start + static_cast<int>(row), floor));
    }
  }
  return map;
}

// `to` is the position after the step, so the new tiles lie on the window's edge in the direction
// walked. A step north onto (100, 100, 7) lists row 94, columns 92 to 109; a step north-east adds
// column 109 from row 95 to 107, since row 94 already holds its corner.
std::vector<Position> expansion(Position to, std::uint8_t floor, WalkDirection direction) {
  const Window w = window(to, floor);
  std::vector<Position> out;
  auto row = [&](int y) {
    for (int x = w.x_start; x <= w.x_end; ++x) out.push_back(at(x, y, floor));
  };
  auto column = [&](int x, int from, int to_y) {
    for (int y = from; y <= to_y; ++y) out.push_back(at(x, y, floor));
  };
  switch (direction) {
    case WalkDirection::North: row(w.y_start); break;
    case WalkDirection::South: row(w.y_end); break;
    case WalkDirection::East: column(w.x_end, w.y_start, w.y_end); break;
    case WalkDirection::West: column(w.x_start, w.y_start, w.y_end); break;
    // A diagonal step's shared corner comes once, in the row.
    case WalkDirection::NorthEast: row(w.y_start), column(w.x_end, w.y_start + 1, w.y_end); break;
    case WalkDirection::NorthWest: row(w.y_start), column(w.x_start, w.y_start + 1, w.y_end); break;
    case WalkDirection::SouthEast: row(w.y_end), column(w.x_end, w.y_start, w.y_end - 1); break;
    case WalkDirection::SouthWest: row(w.y_end), column(w.x_start, w.y_start, w.y_end - 1); break;
  }
  return out;
}

protocol::server::PlayerWalkAck walk_ack(Position to, WalkDirection direction,
                                         const TileSource& tiles) {
  protocol::server::PlayerWalkAck ack;
  ack.position = to;
  for (const std::uint8_t floor : floors_seen_from(to.z)) {
    protocol::FloorTiles group{floor, {}};
    for (const Position& p : expansion(to, floor, direction)) group.tiles.push_back(tiles(p));
    ack.tiles.push_back(std::move(group));
  }
  return ack;
}

const std::vector<Patrol>& patrols() {
  using enum WalkDirection;
  // Built once on first use and never changed, so references into it stay valid. The steps of a
  // route must cancel out, or the patrol would drift with each round: the first goes three east,
  // two south, three west and two north.
  static const std::vector<Patrol> wolves{
      {101,
       "Wolf",
       {96, 97, kGroundFloor},
       {East, East, East, South, South, West, West, West, North, North}},
      {102,
       "Wolf",
       {86, 105, kGroundFloor},
       {North, North, North, East, East, South, South, South, West, West}},
      {103, "Wolf", {112, 103, kGroundFloor}, {East, East, South, South, West, West, North, North}},
  };
  return wolves;
}

}  // namespace devserver::game::world
