/*
 * Checks the two square outlines drawn around creatures: the one on the player's chosen target and
 * the short-lived one on whoever hurt him. A change of target gets the next number, goes out as an
 * attack intent and moves the square, and a TargetLost answer counts only if it carries the
 * current number. Attacker squares expire by the clock in the Time resource. The fixture runs
 * without an app, so it flushes after each action and calls the expiry by hand.
 */
#include "player/target.hpp"

#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/components.hpp>
#include <engine/time/time.hpp>
#include <engine/transform/transform.hpp>

#include "map/storage.hpp"
#include "network/events.hpp"
#include "player/attacker_mark.hpp"
#include "player/interaction/intent.hpp"

namespace {

using agent::components::AgentId;
using player::attacker_mark::AttackerSquare;
using player::interaction::intent::InteractionIntent;
using player::target::CombatTarget;
using player::target::TargetSquare;
using std::chrono::milliseconds;

// Two creatures stand in the map under ids 1 and 2; any other id stands for a creature that is not
// in view.
struct TargetWorld {
  engine::World world;
  std::vector<InteractionIntent::Attack> attacks;
  engine::Entity a;
  engine::Entity b;

  TargetWorld() {
    world.insert_resource(CombatTarget{});
    world.insert_resource(engine::Time{});
    map::storage::Map map;
    a = world.spawn(engine::Transform{});
    b = world.spawn(engine::Transform{});
    map.add_agent(AgentId{1}, a);
    map.add_agent(AgentId{2}, b);
    // The map is moved into the world only after both creatures were added; the local object must
    // not be used afterwards.
    world.insert_resource(std::move(map));
    world.add_observer<network::events::TargetLost>(player::target::on_target_lost);
    world.add_observer<network::events::PlayerDamagedBy>(
        player::attacker_mark::on_player_damaged_by);
    world.add_observer<InteractionIntent>([this](engine::World&, engine::On<InteractionIntent>& e) {
      // std::get throws if the intent holds anything but an attack, so an unexpected kind of
      // intent fails the test instead of being skipped.
      attacks.push_back(std::get<InteractionIntent::Attack>(e->value));
    });
  }
  void target(std::optional<AgentId> id) {
    player::target::change_combat_target(world, id);
    world.flush();
  }
  // A loss names the number of the change, not the creature, so the tests can send one that is out
  // of date.
  void lost(std::uint32_t seq) {
    world.trigger(network::events::TargetLost{{seq}});
    world.flush();
  }
  void hit(AgentId id) {
    world.trigger(network::events::PlayerDamagedBy{{id}});
    world.flush();
  }
  // The clock is moved first, so the expiry already sees the new time.
  void frame(milliseconds ms) {
    auto& time = world.res_mut<engine::Time>().edit();
    time.update(time.real_elapsed() + ms);
    player::attacker_mark::expire_attacker_squares(world);
    world.flush();
  }
  // The creatures carrying a square of marker M, in spawn order.
  template <class M>
  std::vector<engine::Entity> wearing() {
    // A square is a child of its creature, so the parent tells who wears it. A creature with two
    // squares would be listed twice, which is how duplicates are caught.
    std::vector<engine::Entity> out;
    for (auto [e] : world.query<engine::Entity>(engine::With<M>{})) out.push_back(world.parent(e));
    return out;
  }
  const CombatTarget& combat() { return world.res<CombatTarget>(); }
};

TEST(CombatTarget, EveryChangeIsNumberedSentAndSquared) {
  TargetWorld t;
  t.target(AgentId{1});
  t.target(AgentId{2});
  EXPECT_EQ(t.wearing<TargetSquare>(), std::vector<engine::Entity>{t.b});
  t.target(std::nullopt);
  EXPECT_TRUE(t.wearing<TargetSquare>().empty());
  EXPECT_EQ(t.attacks, (std::vector<InteractionIntent::Attack>{
                           {1, AgentId{1}}, {2, AgentId{2}}, {3, std::nullopt}}));
}

TEST(CombatTarget, TheSquareIsARedOutlineBehindTheCreature) {
  TargetWorld t;
  t.target(AgentId{1});
  const auto roots =
      t.world.query<engine::Entity, const engine::Transform>(engine::With<TargetSquare>{}).single();
  ASSERT_TRUE(roots);
  const auto [root, transform] = *roots;
  // The root is shifted by half of the 32 unit outline in x and y, and the negative z puts it
  // behind the creature.
  EXPECT_EQ(transform, (engine::Transform{16, -16, -16}));
  const auto* bars = t.world.children(root);
  ASSERT_TRUE(bars);
  ASSERT_EQ(bars->size(), 4U);
  // Each row is width, height, x and y of one bar. A bar 2 thick and centred at 15 reaches from 14
  // to 16, so the outer edges form a square of 32.
  const std::vector<std::array<float, 4>> expected = {
      {32, 2, 0, 15}, {32, 2, 0, -15}, {2, 32, -15, 0}, {2, 32, 15, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto* sprite = t.world.get<engine::render::Sprite>((*bars)[i]);
    const auto* at = t.world.get<engine::Transform>((*bars)[i]);
    ASSERT_TRUE(sprite && at);
    EXPECT_EQ(sprite->color, (engine::render::Color{1, 0, 0, 1}));
    EXPECT_EQ(sprite->custom_size, (engine::render::Vec2{expected[i][0], expected[i][1]}));
    EXPECT_EQ(at->x, expected[i][2]);
    EXPECT_EQ(at->y, expected[i][3]);
  }
}

TEST(CombatTarget, OnlyALossOfTheCurrentChangeClearsIt) {
  TargetWorld t;
  t.target(AgentId{1});
  t.target(AgentId{2});
  // The first change was already replaced by the second, so its late loss must not clear the new
  // target.
  t.lost(1);
  EXPECT_EQ(t.combat(), (CombatTarget{AgentId{2}, 2}));
  EXPECT_EQ(t.wearing<TargetSquare>(), std::vector<engine::Entity>{t.b});
  t.lost(2);
  // The number stays at 2 although the target is gone. The next change therefore gets 3, and no
  // number is used twice in a row.
  EXPECT_EQ(t.combat(), (CombatTarget{std::nullopt, 2}));
  EXPECT_TRUE(t.wearing<TargetSquare>().empty());
  // The server reported the loss itself, so clearing the target sends nothing back.
  EXPECT_EQ(t.attacks.size(), 2U);
  t.target(AgentId{1});
  EXPECT_EQ(t.attacks.back().seq, 3U);
}

TEST(CombatTarget, TheNumberWrapsAndAnUnknownCreatureGetsNoSquare) {
  TargetWorld t;
  // The largest 32 bit value: adding one gives 0, which must be treated as a number like any
  // other.
  t.world.res_mut<CombatTarget>().edit().seq = 4294967295U;
  t.target(AgentId{9});
  EXPECT_EQ(t.combat(), (CombatTarget{AgentId{9}, 0}));
  EXPECT_TRUE(t.wearing<TargetSquare>().empty());
  EXPECT_EQ(t.attacks.back(), (InteractionIntent::Attack{0, AgentId{9}}));
}

TEST(CombatTarget, TheSquareGoesWithItsCreature) {
  TargetWorld t;
  t.target(AgentId{1});
  t.world.despawn(t.a);
  EXPECT_TRUE(t.wearing<TargetSquare>().empty());
  // Only the square disappears with the entity; the chosen id is kept.
  EXPECT_EQ(t.combat().agent, AgentId{1});
}

TEST(AttackerMark, OneBlackSquarePerCreatureForOneSecondAfterTheLastHit) {
  TargetWorld t;
  t.hit(AgentId{1});
  t.frame(milliseconds{600});
  // Hit again at 600 ms, the creature keeps its square until 1600 ms instead of 1000 ms.
  t.hit(AgentId{1});
  t.hit(AgentId{2});
  t.hit(AgentId{3});  // not in view
  EXPECT_EQ(t.wearing<AttackerSquare>(), (std::vector<engine::Entity>{t.a, t.b}));
  // The clock reads 1599 ms, one short of the end for both squares. The next millisecond makes it
  // a full second, and that already counts as expired.
  t.frame(milliseconds{999});
  EXPECT_EQ(t.wearing<AttackerSquare>().size(), 2U);
  t.frame(milliseconds{1});
  EXPECT_TRUE(t.wearing<AttackerSquare>().empty());
}

TEST(AttackerMark, InsideTheTargetSquare) {
  TargetWorld t;
  t.target(AgentId{1});
  t.hit(AgentId{1});
  auto found = t.world.query<engine::Entity>(engine::With<AttackerSquare>{}).single();
  ASSERT_TRUE(found);
  const auto bar = (*t.world.children(*found))[0];
  // A bar 2 thick and centred at 13 ends at 14, exactly where the target square's bar begins, so
  // both outlines can be seen at once.
  EXPECT_EQ(t.world.get<engine::render::Sprite>(bar)->custom_size, (engine::render::Vec2{28, 2}));
  EXPECT_EQ(t.world.get<engine::render::Sprite>(bar)->color, (engine::render::Color{0, 0, 0, 1}));
  EXPECT_EQ(t.world.get<engine::Transform>(bar)->y, 13.0F);
}

}  // namespace
