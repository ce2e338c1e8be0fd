// The development server's creature show: what enters the world at login
// and what each beat sends, over enough beats to see every kind of message.
#include "tools/devserver/game/creatures.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "tools/devserver/game/world.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

using namespace devserver::protocol;
using devserver::game::creatures::Show;

// One of them rests under the shelter's roof on the player's own floor, so
// that it is named, looked at and never drawn over the player.
TEST(CreatureShow, StartsWithAStackACreatureUnderARoofAndDifferentSpeeds) {
  Show show;
  std::map<std::uint16_t, server::SpawnAgent> spawned;
  for (const auto& m : show.start()) {
    const auto* s = std::get_if<server::SpawnAgent>(&m);
    ASSERT_NE(s, nullptr);
    EXPECT_GE(s->agent_id, devserver::game::creatures::kFirstId);
    spawned[s->agent_id] = *s;
  }
  std::map<std::tuple<int, int, int>, std::set<std::uint8_t>> stacks;
  std::set<std::uint16_t> speeds;
  bool under_roof = false;
  for (const auto& [id, s] : spawned) {
    stacks[{s.position.x, s.position.y, s.position.z}].insert(s.stack);
    speeds.insert(s.speed);
    EXPECT_EQ(s.position.z, devserver::game::world::kGroundFloor) << s.name;
    EXPECT_FALSE(s.name.empty());
    // The floor above is drawn one tile up and to the left.
    const Position above{static_cast<std::uint16_t>(s.position.x + 1),
                         static_cast<std::uint16_t>(s.position.y + 1),
                         static_cast<std::uint8_t>(s.position.z - 1)};
    under_roof = under_roof || std::ranges::any_of(
                                   devserver::game::world::tile_at(above), [](const ItemEntry& e) {
                                     return e.id == make_assets::catalog::items::roof;
                                   });
  }
  EXPECT_TRUE(std::ranges::any_of(stacks, [](const auto& e) {
    return e.second == std::set<std::uint8_t>{0, 1};
  }));
  EXPECT_TRUE(under_roof);
  EXPECT_GE(speeds.size(), 3U);
}

// The player's mana is none of the show's business.
TEST(CreatureShow, BeatsTurnTeleportHurtAndRoamOutAndBack) {
  Show show;
  (void)show.start();
  std::set<std::size_t> kinds;
  bool removed = false;
  bool respawned = false;
  const Position player = devserver::game::world::kSpawn;
  for (int beat = 0; beat < 30; ++beat) {
    for (const auto& m : show.beat(player)) {
      kinds.insert(m.index());
      if (const auto* move = std::get_if<server::MoveAgent>(&m)) {
        EXPECT_NE(devserver::game::world::step(move->from, move->direction), player);
        EXPECT_TRUE(devserver::game::world::walkable(
            devserver::game::world::step(move->from, move->direction)));
      }
      if (std::holds_alternative<server::RemoveAgent>(m)) removed = true;
      if (removed && std::holds_alternative<server::SpawnAgent>(m)) respawned = true;
      EXPECT_FALSE(std::holds_alternative<server::AgentManaUpdated>(m));
    }
  }
  for (std::size_t kind : {ServerMessage(server::MoveAgent{}).index(),
                           ServerMessage(server::AgentChangedDirection{}).index(),
                           ServerMessage(server::TeleportAgent{}).index(),
                           ServerMessage(server::AgentLifeUpdated{}).index()}) {
    EXPECT_TRUE(kinds.contains(kind)) << "message kind " << kind;
  }
  EXPECT_TRUE(removed);
  EXPECT_TRUE(respawned);
}

}  // namespace
