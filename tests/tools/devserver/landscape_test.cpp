// What the island shows of the map's items: which items lie where (path
// and fringes, stacks, the fallen log, piles, fluids, the roofs one floor
// up), the coin pile that comes and goes with the clock, and its changes
// reaching a logged-in player.
#include "tools/devserver/game/landscape.hpp"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "game_client.hpp"
#include "running_server.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

using namespace std::chrono_literals;
namespace world = devserver::game::world;
namespace landscape = devserver::game::landscape;
namespace ids = make_assets::catalog::items;
using devserver::protocol::ItemEntry;
using devserver::protocol::Position;
using devserver::protocol::Tile;

std::vector<std::uint16_t> ids_at(Position p) {
  std::vector<std::uint16_t> out;
  for (const ItemEntry& e : world::tile_at(p)) out.push_back(e.id);
  return out;
}

TEST(Landscape, LaysItsItemsWhereANewPlayerSeesThem) {
  const struct {
    Position p;
    std::vector<std::uint16_t> want;
  } cases[] = {
      {{100, 100, 7}, {ids::grass}},
      // The path south of the spawn, fringed by the grass north and south of it.
      {{100, 101, 7}, {ids::dirt, ids::grass_border_south, ids::grass_border_north}},
      // Its west end: grass on three sides.
      {{84, 101, 7},
       {ids::dirt, ids::grass_border_west, ids::grass_border_south, ids::grass_border_north}},
      // The beach is fringed where the grass begins.
      {{80, 101, 7}, {ids::sand, ids::grass_border_east}},
      {{100, 102, 7}, {ids::grass}},
      {{102, 99, 7}, {ids::grass, ids::crate, ids::crate, ids::crate, ids::gold_coin}},
      {{103, 99, 7}, {ids::grass, ids::crate, ids::flask}},
      {{98, 104, 7}, {ids::grass, ids::fallen_log}},
      {{96, 106, 7}, {ids::grass, ids::arrow}},
      {{96, 97, 7}, {ids::grass, ids::puddle}},
      // Roofs lie one floor up over the house and the shelter, one tile down
      // and to the right of the ground they are drawn over.
      {{105, 95, 6}, {ids::roof}},
      {{111, 100, 6}, {ids::roof}},
      {{104, 102, 6}, {ids::roof}},
      {{104, 101, 6}, {}},
      {{100, 100, 6}, {}},
      {{100, 100, 5}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids_at(c.p), c.want) << c.p.x << "," << c.p.y << "," << int{c.p.z};
  }
}

TEST(Landscape, PilesAndFluidsShowEveryPicture) {
  std::vector<std::uint8_t> arrows, puddles;
  for (std::uint16_t x = 96; x <= 103; ++x)
    arrows.push_back(world::tile_at({x, 106, 7}).back().count);
  for (std::uint16_t x = 96; x <= 101; ++x)
    puddles.push_back(world::tile_at({x, 97, 7}).back().count);
  EXPECT_EQ(arrows, (std::vector<std::uint8_t>{1, 2, 3, 4, 7, 15, 30, 60}));
  EXPECT_EQ(puddles, (std::vector<std::uint8_t>{1, 5, 6, 8, 2, 3}));
}

TEST(Landscape, TheCoinPileComesAndGoesEveryPeriod) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start{30s};  // a multiple of the period: the pile is gone
  EXPECT_FALSE(landscape::coins_shown(start));
  EXPECT_FALSE(landscape::coins_shown(start + 2999ms));
  EXPECT_TRUE(landscape::coins_shown(start + 3s));
  EXPECT_TRUE(landscape::coins_shown(start + 5999ms));
  EXPECT_FALSE(landscape::coins_shown(start + 6s));
  EXPECT_EQ(landscape::next_coin_change(start), start + 3s);
  EXPECT_EQ(landscape::next_coin_change(start + 2999ms), start + 3s);
  EXPECT_EQ(landscape::next_coin_change(start + 3s), start + 6s);

  const auto with = [](bool shown) {
    return landscape::tile_at(
        landscape::kComingAndGoing,
        [](Position) {
          return Tile{{ids::grass, 0}};
        },
        shown);
  };
  EXPECT_EQ(with(true).back(), (ItemEntry{ids::gold_coin, 12}));
  EXPECT_NE(with(false).back().id, ids::gold_coin);
}

TEST(Landscape, APlayerWhoSeesTheTileIsToldWhenItChanges) {
  devserver_test::RunningServer server;
  devserver_test::GameClient client(server);
  client.log_in(devserver_test::game_token(server));
  for (;;) {
    const auto r = client.next(2 * landscape::kComingAndGoingPeriod);
    ASSERT_EQ(r.kind, devserver_test::Received::Kind::Message) << "the tile never changed";
    const auto* changed = std::get_if<network::messages::server::TileUpdated>(&*r.message);
    if (changed == nullptr) continue;
    EXPECT_EQ(changed->position, (map::position::Position{98, 101, 7}));
    EXPECT_TRUE(changed->items[0]) << "the ground stays";
    break;
  }
}

}  // namespace
