// The game server's answers to the player's own actions: turns, looks, uses,
// the combat target and spell casts with their cooldowns, and steps refused
// at random on request.
#include <gtest/gtest.h>

#include "decoded_output.hpp"
#include "game_client.hpp"
#include "running_server.hpp"
#include "tools/devserver/game/play.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/devserver/protocol/server_messages.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

using devserver_test::game_token;
using devserver_test::GameClient;
using devserver_test::RunningServer;
namespace cl = network::messages;
namespace play = devserver::game::play;
using agent::components::AgentId;
using core::text::TextMessageType;
using map::position::Position;

TEST(PlayServer, TurnsLooksUsesAndCasts) {
  RunningServer server;
  GameClient client(server);
  client.log_in(game_token(server));

  // 1001 is the player's own agent id: a turn is confirmed by the same message that reports an
  // agent's change of direction.
  client.send(cl::client::ChangeDirection{agent::components::FacingDirection::West});
  EXPECT_EQ(
      client.expect<cl::server::AgentChangedDirection>(),
      (cl::server::AgentChangedDirection{AgentId{1001}, agent::components::FacingDirection::West}));
  client.send(cl::client::Look{{100, 100, 7}});
  EXPECT_EQ(client.expect<cl::server::TextMessage>(),
            (cl::server::TextMessage{"You see yourself.", TextMessageType::Look}));
  // An x of 0xFFFF is no map column but marks a place among the things the player carries, as for
  // the bread from the bag in item_use_test.cpp.
  client.send(cl::client::Look{{0xFFFF, 1, 1}});
  EXPECT_EQ(client.expect<cl::server::TextMessage>().text, "You see a flask of manafluid.");
  client.send(cl::client::UseItem{{101, 102, 7}, items::item::ItemId{3031}, 1});
  EXPECT_EQ(client.expect<cl::server::TextMessage>().text, "Nothing happens.");

  // The next cast of this spell must reach the server while the cooldown started here still runs,
  // so nothing slow may be put between the two.
  client.send(cl::client::CastSpell{1, {core::spells::SpellTarget::None{}}, std::nullopt});
  EXPECT_EQ(client.expect<cl::server::SpellCast>(), (cl::server::SpellCast{1, 2000, 1000}));
  // The healing glows on the player, who has nothing to heal yet.
  EXPECT_EQ(client.expect<cl::server::ShowEffect>().position, (Position{100, 100, 7}));
  // Still cooling down: refused, and no cooldown starts.
  client.send(cl::client::CastSpell{1, {core::spells::SpellTarget::None{}}, std::nullopt});
  EXPECT_EQ(client.expect<cl::server::TextMessage>(),
            (cl::server::TextMessage{"You are exhausted.", TextMessageType::ActionDenied}));
  // This follows the refused cast directly, yet the answer speaks of the unknown spell and not of
  // exhaustion: a spell the player lacks is reported as such even just after another cast.
  client.send(cl::client::CastSpell{9, {core::spells::SpellTarget::None{}}, std::nullopt});
  EXPECT_EQ(client.expect<cl::server::TextMessage>().text, "You do not know this spell.");
}

// What the action bar sends for an item used by itself and a rune aimed at
// the player: no place for the item, the player's own tile as the target.
TEST(PlayServer, AnswersTheActionBarsUseOfBreadAndOfARune) {
  RunningServer server;
  GameClient client(server);
  // The position and the agent id come from the login answer, so the checks below follow the
  // player wherever the server places him.
  const auto player = client.log_in(game_token(server));
  namespace ids = make_assets::catalog;
  const Position nowhere{0xFFFE, 0xFFFF, 0};
  client.send(cl::client::UseItem{nowhere, items::item::ItemId{ids::items::bread}, 0});
  // The effect is sent before the text, and the expectations keep that order.
  const auto glow = client.expect<cl::server::ShowEffect>();
  EXPECT_EQ(glow.effect_id, core::sprite::EffectId{ids::effects::heal_glow});
  EXPECT_EQ(glow.position, player.position);
  EXPECT_EQ(client.expect<cl::server::TextMessage>().text, "You eat the bread.");

  // Target tile and agent both name the player. A rune used on one's own tile launches no missile,
  // so the burst is the only answer, as in the table of item_use_test.cpp.
  client.send(cl::client::UseItemWith{nowhere, items::item::ItemId{ids::items::fire_rune}, 0,
                                      player.position, items::item::ItemId{100}, 0,
                                      player.agent_id});
  const auto burst = client.expect<cl::server::ShowEffect>();
  EXPECT_EQ(burst.effect_id, core::sprite::EffectId{ids::effects::hit_burst});
  EXPECT_EQ(burst.position, player.position);
}

TEST(PlayServer, ATargetOutOfViewIsLostAtOnce) {
  RunningServer server;
  GameClient client(server);
  client.log_in(game_token(server));
  // Wolf 102 starts at (86, 105), left of the window (92..109).
  client.send(cl::client::SetTarget{AgentId{102}, 7});
  // The answer carries the seq of the SetTarget it ends, here 7, which ties the loss to that one
  // choice of target.
  EXPECT_EQ(client.expect<cl::server::TargetLost>().seq, 7U);
}

// Lists the kinds of the messages in the order they were written, so one comparison checks their
// kind, order and number together.
std::vector<std::string> kinds(const devserver::game::Output& out) {
  std::vector<std::string> names;
  for (const auto& m : devserver_test::decoded(out)) names.push_back(std::string(m.kind_name()));
  return names;
}

// Drives PlayerActions without a server. The window around x = 100 spans columns 92 to 109: the
// wolf at 96 is inside it, so the first call writes nothing. At 91 it is one column past the left
// edge, so the second call reports the loss. The third stays silent because the target is
// forgotten once its loss has been told.
TEST(PlayerActions, ATargetThatWalksOutOfViewIsLostOnce) {
  play::PlayerActions actions(false);
  play::Scene scene{1001, {100, 100, 7}, {{101, {96, 97, 7}}}, {}};
  devserver::game::Output out;
  actions.answer(devserver::protocol::client::SetTarget{101, 4}, scene, out);
  actions.after_creatures_moved(scene, out);
  EXPECT_TRUE(out.frames.empty());
  scene.creatures[0].position = {91, 97, 7};
  actions.after_creatures_moved(scene, out);
  actions.after_creatures_moved(scene, out);
  EXPECT_EQ(kinds(out), std::vector<std::string>{"TargetLost"});
  // Stopping the attack leaves nothing to lose.
  devserver::game::Output none;
  actions.answer(devserver::protocol::client::SetTarget{std::nullopt, 5}, scene, none);
  actions.after_creatures_moved(scene, none);
  EXPECT_TRUE(none.frames.empty());
}

// With about one step in four refused, 400 tries without a single refusal, or with nothing else,
// are so unlikely that the random choice does not make the test flaky.
TEST(PlayerActions, StepsAreRefusedAtRandomOnlyWhenAsked) {
  play::PlayerActions plain(false);
  play::PlayerActions denying(true);
  int denied = 0;
  for (int i = 0; i < 400; ++i) {
    EXPECT_FALSE(plain.deny_step());
    denied += denying.deny_step() ? 1 : 0;
  }
  EXPECT_GT(denied, 0);
  EXPECT_LT(denied, 400);
}

TEST(PlayServer, RefusesStepsAtRandomWhenAsked) {
  RunningServer server({.outdated = false, .deny_steps = true, .script = {}});
  GameClient client(server);
  client.log_in(game_token(server));
  int denied = 0;
  // East and West take turns so that the player stays near the start instead of walking off across
  // the island.
  for (int i = 0; i < 60; ++i) {
    client.send(cl::client::MovePlayer{i % 2 == 0 ? agent::components::WalkingDirection::East
                                                  : agent::components::WalkingDirection::West});
    // Other messages, such as those about moving creatures, may arrive first. They are skipped
    // until this step is either confirmed or denied, so each answer is matched to its own step.
    for (;;) {
      const auto r = client.next(std::chrono::seconds{5});
      ASSERT_EQ(r.kind, devserver_test::Received::Kind::Message);
      if (std::holds_alternative<cl::server::PlayerWalkDenied>(*r.message)) {
        ++denied;
        break;
      }
      if (std::holds_alternative<cl::server::PlayerWalkAck>(*r.message)) break;
    }
  }
  // At one refusal in four, 60 steps all pass with a chance of 0.75 to the power of 60, about 3 in
  // 100 million.
  EXPECT_GT(denied, 0);
}

}  // namespace

namespace {

// Giving the flag is all it takes; with a value it is refused, just as --outdated=yes is in
// options_test.cpp.
TEST(PlayOptions, DenyingStepsIsAFlagWithoutValue) {
  EXPECT_FALSE(devserver::parse_options({})->deny_steps);
  EXPECT_TRUE(devserver::parse_options({"--deny-steps"})->deny_steps);
  EXPECT_FALSE(devserver::parse_options({"--deny-steps=yes"}).has_value());
}

}  // namespace
