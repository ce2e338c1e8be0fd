// Player control as its plugin assembles it: a key press walks the player in
// the same frame, nothing walks while a session is ending, and a thing's
// menu sends what is picked in it.
#include <engine/ecs/query.hpp>
#include <engine/window/plugin.hpp>

#include "core/session.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/context_menu.hpp"
#include "network/systems.hpp"
#include "player/components.hpp"
#include "player/events.hpp"
#include "player/interaction/thing_menu.hpp"
#include "player/movement.hpp"
#include "player_app.hpp"

namespace {

using namespace player_tests;
using agent::components::WalkingDirection;
namespace client = network::messages::client;

// Brings the app from connecting to a player standing in the game, with real input handling and a
// record of each message sent. The map has to be laid before the description is triggered, so that
// the player appears on ground.
struct Playing : PlayerApp {
  std::vector<network::messages::ClientMessage> sent;

  Playing() {
    t.app().add_plugin<engine::InputPlugin>();
    auto grass = std::make_shared<items::item::ItemConfig>();
    grass->id = ItemId{1};
    grass->ground_speed = 150;
    grass->flags = {items::item::ItemFlag::IsGround};
    auto& map = world().res_mut<map::storage::Map>().edit();
    // One row of grass at y = 100, five tiles to either side of the player, so tests here walk
    // east or west; no ground is laid to the north or south.
    for (std::uint16_t x = 95; x <= 105; ++x) {
      map.tiles[{x, 100, 7}].items = {
          std::make_shared<items::item::Item>(items::item::Item{grass, 1})};
    }
    world().add_observer<network::systems::SendMessage>(
        [this](engine::World&, engine::On<network::systems::SendMessage>& e) {
          sent.push_back(e->message);
        });
    world().trigger(PlayerApp::description());
    // Gives the state change and the spawned player a few frames to settle before a test presses
    // keys.
    t.step_frames(3);
  }
  // Press and release fall in separate frames, so each call is one complete keystroke and the next
  // call counts as a new press.
  void key(engine::KeyCode code) {
    engine::send_input_event(world(),
                             engine::KeyboardInput{code, engine::ButtonState::Pressed, false});
    t.step();
    engine::send_input_event(world(),
                             engine::KeyboardInput{code, engine::ButtonState::Released, false});
    t.step();
  }
  // Counts steps alone, so other messages in the record don't disturb the tests.
  std::size_t steps_sent() {
    return std::ranges::count_if(
        sent, [](const auto& m) { return std::holds_alternative<client::MovePlayer>(m); });
  }
};

TEST(PlayerPlugin, AnArrowKeyWalksThePlayer) {
  Playing p;
  ASSERT_EQ(p.state(), core::GameState::InGame);
  p.key(engine::KeyCode::ArrowRight);
  EXPECT_EQ(
      p.sent,
      (std::vector<network::messages::ClientMessage>{client::MovePlayer{WalkingDirection::East}}));
}

TEST(PlayerPlugin, NothingWalksWhileTheSessionIsEnding) {
  Playing p;
  p.world().insert_resource(core::session::SessionEnding{});
  p.key(engine::KeyCode::ArrowRight);
  // Triggering the event directly goes round the keyboard, so the hold has to apply to processing
  // the queue as well as to reading keys.
  p.world().trigger(player::events::MovePlayer{WalkingDirection::West});
  p.t.step_frames(3);
  EXPECT_EQ(p.steps_sent(), 0U);
  p.world().remove_resource<core::session::SessionEnding>();
  p.t.step();
  // The queued step survives the hold and goes out in the first frame after it. One step and not
  // two: the earlier key press adds nothing of its own.
  EXPECT_EQ(p.steps_sent(), 1U);
}

// The server's speed for the player, and its answer to the step in flight.
struct Paced : Playing {
  std::vector<std::string> shown;

  Paced() {
    world().add_observer<network::events::ShowTextMessage>(
        [this](engine::World&, engine::On<network::events::ShowTextMessage>& e) {
          shown.push_back(e->text);
        });
  }
  void speed(std::uint16_t value) {
    network::events::AgentSpeedUpdated e;
    e.agent_id = PlayerApp::description().agent_id;
    e.speed = value;
    world().trigger(e);
  }
  // Plays the server's confirmation of a step, with the position where the player arrived.
  void acknowledge(map::position::Position at) {
    network::events::PlayerWalk e;
    e.position = at;
    world().trigger(e);
  }
  /// Steps frames for at most `limit` until `steps` steps were sent.
  bool steps_within(std::size_t steps, std::chrono::milliseconds limit) {
    // The count is checked before each frame, so steps already sent return at once without moving
    // the clock, and the check after the loop covers the last frame.
    for (auto waited = std::chrono::milliseconds{0}; waited < limit;
         waited += std::chrono::milliseconds{10}) {
      if (steps_sent() >= steps) return true;
      t.step_for(std::chrono::milliseconds{10});
    }
    return steps_sent() >= steps;
  }
  const player::movement::MovementQueue& queue() {
    return world().res<player::movement::MovementQueue>();
  }
};

// Speed 0 yields a step time of 0, which is treated like a blocked tile: a message, nothing sent,
// no animation and no wait. Otherwise the player would be stuck on a step that can't finish.
TEST(PlayerPlugin, AtSpeedZeroAStepIsRefusedAndNeverHoldsThePlayer) {
  Paced p;
  p.speed(0);
  p.key(engine::KeyCode::ArrowRight);
  EXPECT_EQ(p.steps_sent(), 0U);
  EXPECT_EQ(p.shown, std::vector<std::string>{"You can't go there"});
  EXPECT_FALSE(p.world().has<agent::movement::Moving>(p.single<player::components::Player>()));
  EXPECT_FALSE(p.queue().in_flight());
  // Able to walk again, the next key walks at once.
  p.speed(220);
  p.key(engine::KeyCode::ArrowRight);
  EXPECT_EQ(p.steps_sent(), 1U);
}

TEST(PlayerPlugin, ASpeedChangeRetimesTheStepUnderWay) {
  Paced p;
  p.speed(1);
  p.key(engine::KeyCode::ArrowRight);
  ASSERT_EQ(p.steps_sent(), 1U);
  // The slowest speed asks for minutes; no step takes longer than the bound.
  EXPECT_EQ(p.queue().step_timer.duration(), std::chrono::milliseconds{30'000});
  // The answer alone doesn't free the queue, because the animation timed for 30 seconds is still
  // running.
  p.acknowledge({101, 100, 7});
  p.speed(220);
  // The count of 2 includes the first step. Reaching it within a second is possible only if the
  // speed change shortened the running animation.
  p.world().trigger(player::events::MovePlayer{WalkingDirection::East});
  // Back at speed 220 the rest of the step takes a share of 300 ms.
  EXPECT_TRUE(p.steps_within(2, std::chrono::milliseconds{1000}));
}

TEST(PlayerPlugin, ANewDescriptionEndsTheStepUnderWay) {
  Paced p;
  p.speed(1);
  p.key(engine::KeyCode::ArrowRight);
  ASSERT_EQ(p.steps_sent(), 1U);
  // Described anew, unanswered: the description is the answer.
  p.world().trigger(PlayerApp::description());
  // No acknowledgement was given, so the description itself has to clear the wait. The step sent
  // below within a second shows that the 30 second animation ended too.
  p.t.step();
  EXPECT_FALSE(p.queue().in_flight());
  p.world().trigger(player::events::MovePlayer{WalkingDirection::East});
  EXPECT_TRUE(p.steps_within(2, std::chrono::milliseconds{1000}));
}

TEST(PlayerPlugin, AThingMenuPickIsSentAndItsCreatureLeavingClosesIt) {
  using player::interaction::thing_menu::ThingMenu;
  Playing p;
  p.world().insert_resource(game_ui::assets::GameUiAssets{});
  // Opens a menu for the player's own character on a tile and returns its entity, or the null
  // entity when the query finds no single menu. An earlier menu therefore has to be gone before
  // the next call.
  const auto menu = [&] {
    player::interaction::thing_menu::OpenThingMenu event;
    event.agent = player::interaction::thing_menu::ThingAgent{
        "Ada", {1001}, true, agent::components::AgentKind::Player};
    event.location = {player::interaction::mode::ItemLocation::Tile{{104, 100, 7}, 0}};
    event.item_id = ItemId{1};
    p.world().trigger(std::move(event));
    p.t.step();
    const auto found = p.world().query<engine::Entity>(engine::With<ThingMenu>{}).single();
    return found ? *found : engine::Entity::null();
  };
  const engine::Entity looked_at = menu();
  // Entry 0 of this menu is Look, and the message carries the tile given as the menu's location.
  p.world().trigger(game_ui::context_menu::ContextMenuPicked{looked_at, 0});
  p.world().despawn(looked_at);  // as the toolkit does after a pick
  p.t.step();
  ASSERT_FALSE(p.sent.empty());
  EXPECT_EQ(p.sent.back(), (network::messages::ClientMessage{client::Look{{104, 100, 7}}}));

  const engine::Entity open = menu();
  ASSERT_TRUE(p.world().alive(open));
  // The removed id is the one the menu was opened for, so the menu closes before anything can be
  // picked for a creature that has left.
  p.world().trigger(network::events::RemoveAgent{{{1001}}});
  p.t.step();
  EXPECT_FALSE(p.world().alive(open));
}

}  // namespace
