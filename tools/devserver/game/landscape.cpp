#include "tools/devserver/game/landscape.hpp"

#include <algorithm>
#include <array>

#include "tools/make_assets/catalog.hpp"

namespace devserver::game::landscape {

namespace {

namespace ids = make_assets::catalog::items;
namespace fluids = make_assets::catalog::fluids;
using protocol::ItemEntry;

constexpr std::uint8_t kGround = 7;
constexpr std::uint8_t kUpper = 6;

// The dirt path: a row south of the spawn from the west beach to below the
// house's door, and up to the door.
constexpr int kPathRow = 101, kPathWest = 84, kPathEast = 107;
constexpr int kPathColumn = 107, kPathNorth = 100;
// The house's walls enclose 104..110 by 94..99 (see the world); its roof lies
// one floor up, one tile down and to the right, so that it is drawn over it.
constexpr int kHouseWest = 104, kHouseEast = 110, kHouseNorth = 94, kHouseSouth = 99;
// A shelter over the path east of the spawn: the ground tiles it covers.
constexpr int kShelterWest = 103, kShelterEast = 105, kShelterNorth = 101, kShelterSouth = 103;

struct Placed {
  int x, y;
  ItemEntry item;
};

// Three crates lift the coins on them by 24 pixels, the most a pile can;
// the flask stands on a single crate.
constexpr std::array<Placed, 6> kStacks{{{102, 99, {ids::crate, 0}},
                                         {102, 99, {ids::crate, 0}},
                                         {102, 99, {ids::crate, 0}},
                                         {102, 99, {ids::gold_coin, 7}},
                                         {103, 99, {ids::crate, 0}},
                                         {103, 99, {ids::flask, fluids::blue}}}};
// Its box is the lower half of its cell: it lies over this tile and the one to the west.
constexpr Placed kLog{98, 104, {ids::fallen_log, 0}};
// Arrow piles of every picture, west to east.
constexpr int kArrowRow = 106, kArrowWest = 96;
constexpr std::array<std::uint8_t, 8> kArrowCounts{1, 2, 3, 4, 7, 15, 30, 60};
// Puddles of several fluids north of the spawn, and full flasks beside them.
constexpr int kPuddleRow = 97, kPuddleWest = 96;
constexpr std::array<std::uint8_t, 6> kPuddles{fluids::blue,   fluids::red,    fluids::green,
                                               fluids::yellow, fluids::purple, fluids::brown};
constexpr std::array<Placed, 2> kFlasks{
    {{102, 97, {ids::flask, fluids::red}}, {103, 97, {ids::flask, fluids::empty}}}};
constexpr std::uint8_t kComingAndGoingCount = 12;

bool inside(int x, int y, int west, int east, int north, int south) {
  return x >= west && x <= east && y >= north && y <= south;
}

bool on_path(int x, int y) {
  return (y == kPathRow && x >= kPathWest && x <= kPathEast) ||
         (x == kPathColumn && y >= kPathNorth && y <= kPathRow);
}

// The ground a tile ends up with: the path's dirt over the island's grass or sand.
std::uint16_t ground_of(Position p, const Tile& island) {
  if (island.empty()) return 0;
  const std::uint16_t ground = island.front().id;
  if (p.z == kGround && on_path(p.x, p.y) && (ground == ids::grass || ground == ids::sand))
    return ids::dirt;
  return ground;
}

// Grass fringes over dirt and sand, one per edge whose neighbour is grass.
void add_borders(Position p, const Island& island, Tile& tile) {
  const std::uint16_t ground = ground_of(p, tile);
  if (ground != ids::dirt && ground != ids::sand) return;
  struct Edge {
    int dx, dy;
    std::uint16_t border;
  };
  constexpr std::array<Edge, 4> edges{{{0, -1, ids::grass_border_north},
                                       {1, 0, ids::grass_border_east},
                                       {0, 1, ids::grass_border_south},
                                       {-1, 0, ids::grass_border_west}}};
  for (const Edge& e : edges) {
    const Position q{static_cast<std::uint16_t>(p.x + e.dx), static_cast<std::uint16_t>(p.y + e.dy),
                     p.z};
    if (ground_of(q, island(q)) == ids::grass)
      tile.insert(tile.begin() + 1, ItemEntry{e.border, 0});
  }
}

void add_ground_floor(Position p, bool coins_shown, Tile& tile) {
  for (const Placed& s : kStacks)
    if (s.x == p.x && s.y == p.y) tile.push_back(s.item);
  for (const Placed& f : kFlasks)
    if (f.x == p.x && f.y == p.y) tile.push_back(f.item);
  if (kLog.x == p.x && kLog.y == p.y) tile.push_back(kLog.item);
  const int arrow = p.x - kArrowWest;
  if (p.y == kArrowRow && arrow >= 0 && arrow < static_cast<int>(kArrowCounts.size())) {
    tile.push_back({ids::arrow, kArrowCounts[static_cast<std::size_t>(arrow)]});
  }
  const int puddle = p.x - kPuddleWest;
  if (p.y == kPuddleRow && puddle >= 0 && puddle < static_cast<int>(kPuddles.size())) {
    tile.push_back({ids::puddle, kPuddles[static_cast<std::size_t>(puddle)]});
  }
  if (coins_shown && p == kComingAndGoing) tile.push_back({ids::gold_coin, kComingAndGoingCount});
}

// One floor up, each tile is drawn over the ground tile one up and to the left.
bool under_roof(int x, int y) {
  return inside(x - 1, y - 1, kHouseWest, kHouseEast, kHouseNorth, kHouseSouth) ||
         inside(x - 1, y - 1, kShelterWest, kShelterEast, kShelterNorth, kShelterSouth);
}

}  // namespace

Tile tile_at(Position p, const Island& island, bool coins_shown) {
  Tile tile = island(p);
  if (p.z == kUpper) {
    if (tile.empty() && under_roof(p.x, p.y)) tile.push_back({ids::roof, 0});
    return tile;
  }
  if (p.z != kGround || tile.empty()) return tile;
  // The ground stays at the bottom; fringes go right above it, the rest on top.
  tile.front().id = ground_of(p, tile);
  add_borders(p, island, tile);
  add_ground_floor(p, coins_shown, tile);
  return tile;
}

bool blocks(std::uint16_t item) { return item == ids::fallen_log; }

bool coins_shown(std::chrono::steady_clock::time_point now) {
  return (now.time_since_epoch() / kComingAndGoingPeriod) % 2 == 1;
}

std::chrono::steady_clock::time_point next_coin_change(std::chrono::steady_clock::time_point now) {
  const auto periods = now.time_since_epoch() / kComingAndGoingPeriod + 1;
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(periods *
                                                                      kComingAndGoingPeriod));
}

}  // namespace devserver::game::landscape
