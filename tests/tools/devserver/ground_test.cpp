// Moves between the island's tiles, the backpack and the equipment on the
// development server, each answer decoded with the client's own decoder:
// loose things are picked up next to the player and put down on floors in
// his view; fixed things, far tiles, walls and water are refused and leave
// everything where it was.
#include "tools/devserver/game/ground.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decoded_output.hpp"
#include "game_client.hpp"
#include "network/messages/server.hpp"
#include "running_server.hpp"
#include "tools/devserver/game/backpack.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

namespace ids = make_assets::catalog::items;
namespace backpack = devserver::game::backpack;
namespace ground = devserver::game::ground;
namespace client = devserver::protocol::client;
namespace msg = network::messages;
using devserver::protocol::ItemEntry;
using devserver::protocol::Position;
using devserver::protocol::Tile;

constexpr std::uint16_t kContainer = 0xFFFF;
constexpr std::uint16_t kEquipment = 0xFFFE;
// The coins of the island lie on grass at (101, 102); the player stands next to them.
constexpr Position kCoins{101, 102, 7};
constexpr Position kStand{101, 101, 7};
constexpr Position kGrass{100, 103, 7};

// What the answer to one request says, one line per message.
struct Moves {
  backpack::Backpack pack;
  ground::Ground ground;
  Position player = kStand;

  Moves() { answer(client::UseItem{{kEquipment, 3, 0}, ids::backpack, 0}); }

  std::vector<std::string> answer(const devserver::protocol::ClientMessage& request) {
    devserver::game::Output out;
    backpack::Surroundings around{ground, player};
    pack.answer(request, out, &around);
    std::vector<std::string> lines;
    for (const msg::ServerMessage& m : devserver_test::decoded(out)) {
      if (const auto* t = std::get_if<msg::server::TileUpdated>(&m)) {
        std::string line = fmt::format("tile {},{}:", t->position.x, t->position.y);
        for (const auto& e : t->items)
          if (e) line += fmt::format(" {}x{}", e->first.value, e->second);
        lines.push_back(line);
      } else if (const auto* c = std::get_if<msg::server::UpdateContainer>(&m)) {
        lines.push_back(fmt::format("bag {} holds {}", c->container_id.value, c->items.size()));
      } else if (const auto* s = std::get_if<msg::server::IventorySlotUpdated>(&m)) {
        lines.push_back(fmt::format("slot {}: {}", items::item::slot_name(s->slot),
                                    s->item_id ? s->item_id->value : 0));
      } else if (std::holds_alternative<msg::server::PlayerCapacityUpdated>(m)) {
        lines.push_back("capacity");
      } else {
        lines.push_back("other");
      }
    }
    return lines;
  }

  std::size_t index_of(Position p, std::uint16_t id) {
    const Tile tile = ground.tile_at(p);
    for (std::size_t i = 0; i < tile.size(); ++i)
      if (tile[i].id == id) return i;
    ADD_FAILURE() << "no " << id << " on the tile";
    return 0;
  }
};

client::MoveItem move(Position from, std::uint16_t id, std::uint8_t amount, std::uint8_t index,
                      Position to) {
  return client::MoveItem{from, id, amount, index, to};
}

TEST(GroundMoves, PartOfAPileGoesFromTheGroundIntoTheBackpack) {
  Moves m;
  const auto index = static_cast<std::uint8_t>(m.index_of(kCoins, ids::gold_coin));
  // The coins join the pile already in the backpack: no slot is added.
  const std::size_t held = m.pack.container(backpack::kBackpackId).slots.size();
  EXPECT_EQ(
      m.answer(move(kCoins, ids::gold_coin, 10, index, {kContainer, backpack::kBackpackId, 0})),
      (std::vector<std::string>{"tile 101,102: 100x0 3031x15", fmt::format("bag 1 holds {}", held),
                                "capacity"}));
  EXPECT_EQ(m.pack.container(backpack::kBackpackId).slots.front().item,
            (ItemEntry{ids::gold_coin, 35}));
}

TEST(GroundMoves, ThingsArePutDownOnFloorsInViewAndWornThingsToo) {
  Moves m;
  const std::size_t held = m.pack.container(backpack::kBackpackId).slots.size();
  EXPECT_EQ(m.answer(move({kContainer, backpack::kBackpackId, 1}, ids::flask, 1, 0, kGrass)),
            (std::vector<std::string>{"tile 100,103: 100x0 150x2",
                                      fmt::format("bag 1 holds {}", held - 1), "capacity"}));
  // What is worn is carried too: the capacity follows it.
  EXPECT_EQ(
      m.answer(move({kEquipment, 1, 0}, ids::helmet, 1, 0, kGrass)),
      (std::vector<std::string>{"slot Head: 0", "tile 100,103: 100x0 150x2 171x1", "capacity"}));
  // And back onto the head from the ground next to the player.
  m.player = {100, 102, 7};
  EXPECT_EQ(m.answer(move(kGrass, ids::helmet, 1, 2, {kEquipment, 1, 0})),
            (std::vector<std::string>{"slot Head: 171", "tile 100,103: 100x0 150x2", "capacity"}));
  // From tile to tile: a pile put onto its own kind joins it.
  m.player = kStand;
  const auto coins = static_cast<std::uint8_t>(m.index_of(kCoins, ids::gold_coin));
  m.answer(move(kCoins, ids::gold_coin, 5, coins, kGrass));
  EXPECT_EQ(m.answer(move(kCoins, ids::gold_coin, 5, coins, kGrass)),
            (std::vector<std::string>{"tile 101,102: 100x0 3031x15",
                                      "tile 100,103: 100x0 150x2 3031x10"}));
}

TEST(GroundMoves, RefusalsLeaveEverythingWhereItWas) {
  const Position wall{104, 97, 7};      // the house's west wall
  const Position water{96, 90, 7};      // the pond
  const Position far_off{115, 101, 7};  // out of the player's view
  struct Case {
    const char* name;
    Position player;
    client::MoveItem request;
  };
  const std::vector<Case> cases = {
      {"the grass itself", kStand, move(kCoins, ids::grass, 1, 0, kGrass)},
      {"coins two tiles away", {101, 100, 7}, move(kCoins, ids::gold_coin, 1, 1, kGrass)},
      {"an id that is not at that index", kStand, move(kCoins, ids::flask, 1, 1, kGrass)},
      {"onto a wall", {103, 97, 7}, move({kContainer, 1, 1}, ids::flask, 1, 0, wall)},
      {"into the pond", {96, 92, 7}, move({kContainer, 1, 1}, ids::flask, 1, 0, water)},
      {"out of view", kStand, move({kContainer, 1, 1}, ids::flask, 1, 0, far_off)},
  };
  for (const auto& c : cases) {
    Moves m;
    m.player = c.player;
    const Tile coins = m.ground.tile_at(kCoins);
    const auto slots = m.pack.container(backpack::kBackpackId).slots.size();
    m.answer(c.request);
    EXPECT_EQ(m.ground.tile_at(kCoins), coins) << c.name;
    EXPECT_EQ(m.ground.tile_at(c.request.to), devserver::game::world::tile_at(c.request.to))
        << c.name;
    EXPECT_EQ(m.pack.container(backpack::kBackpackId).slots.size(), slots) << c.name;
  }
}

TEST(GroundMoves, TheFixedAndTheLooseThingsAgreeWithTheItemFile) {
  // Near the spawn: the crates and their coins move, the puddles and the tree do not.
  for (std::uint16_t id : {ids::crate, ids::gold_coin, ids::flask, ids::arrow, ids::sword})
    EXPECT_FALSE(ground::fixed(id)) << id;
  for (std::uint16_t id : {ids::grass, ids::puddle, ids::tree, ids::chest, ids::wall_corner})
    EXPECT_TRUE(ground::fixed(id)) << id;
}

TEST(GroundMoves, TheGameServerShowsTheMoveOnBothTiles) {
  using devserver_test::game_token;
  devserver_test::RunningServer server;
  devserver_test::GameClient game(server);
  game.log_in(game_token(server));
  game.send(msg::client::MovePlayer{agent::components::WalkingDirection::SouthEast});
  game.expect_step();
  game.send(msg::client::MoveItem{
      {101, 102, 7}, items::item::ItemId{ids::gold_coin}, 25, 1, {100, 100, 7}});
  // The landscape's own tile changes come and go meanwhile.
  const auto next_update = [&] {
    for (;;) {
      auto r = game.next();
      if (r.kind != devserver_test::Received::Kind::Message) {
        ADD_FAILURE() << "no tile update";
        return msg::server::TileUpdated{};
      }
      const auto* t = std::get_if<msg::server::TileUpdated>(&*r.message);
      if (t && t->position != map::position::Position{98, 101, 7}) return *t;
    }
  };
  const auto from = next_update();
  EXPECT_EQ(from.position, (map::position::Position{101, 102, 7}));
  EXPECT_FALSE(from.items[1]);
  const auto to = next_update();
  EXPECT_EQ(to.position, (map::position::Position{100, 100, 7}));
  ASSERT_TRUE(to.items[1]);
  EXPECT_EQ(to.items[1]->first.value, ids::gold_coin);
  EXPECT_EQ(to.items[1]->second, 25);
}

}  // namespace
