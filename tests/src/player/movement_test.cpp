/*
 * Follows the player's steps and turns from event to sent message. Walk and turn events fill a
 * queue, and `process_move_queue` takes one entry at a time from it, checks it against the map,
 * sends it and then waits for the answer and the animation before taking the next. The tests play
 * the server's part by clearing the queue's wait fields or triggering its events. The remaining
 * tests cover what surrounds a step: how long it lasts, where the camera looks and how high the
 * player stands.
 */
#include "player/movement.hpp"

#include <gtest/gtest.h>

#include "camera.hpp"
#include "player/events.hpp"
#include "player/interaction/intent.hpp"
#include "player/pathfinding.hpp"
#include "walk_world.hpp"

namespace {

using namespace walk_tests;
using agent::components::FacingDirection;
using agent::components::WalkingDirection;
using player::movement::Movement;
namespace client = network::messages::client;
using Messages = std::vector<network::messages::ClientMessage>;

Movement walk(WalkingDirection d) { return {Movement::Walk{d}}; }
Movement turn(FacingDirection d) { return {Movement::Turn{d}}; }

// Lays open grass around the player's start at (100, 100, 7) and connects the handlers by hand.
// The acknowledgement handler belongs here too, since without it a turn would never stop waiting.
struct Queueing : WalkWorld {
  Queueing() {
    lay(90, 90, 110, 110, {kGrass});
    world.add_observer<player::events::MovePlayer>(player::movement::on_player_walk);
    world.add_observer<player::events::ChangePlayerDirection>(
        player::movement::on_player_change_direction);
    world.add_observer<network::events::AgentChangedDirection>(
        player::movement::player_changed_direction_ack);
  }
  // Runs one frame with the queue as its sole system; animations and elevation don't advance by
  // themselves.
  void step() { frame(16, player::movement::process_move_queue); }
};

// Two special results differ: unknown ground gives no value, while speed 0 gives 0 ms, so callers
// have to treat both as no step. The upper bound applies after tripling: speed 8 on ground 100
// going diagonally gives 30,000 ms, not three times a bounded value.
TEST(PlayerStepTime, ThreeTimesAsLongOnDiagonals) {
  using player::movement::player_step_ms;
  struct Case {
    std::uint16_t speed;
    std::optional<std::uint16_t> ground;
    WalkingDirection d;
    std::optional<std::uint32_t> ms;
  };
  for (const Case& c : std::vector<Case>{{220, 150, WalkingDirection::North, 300},
                                         {220, 150, WalkingDirection::NorthEast, 900},
                                         {100, 100, WalkingDirection::South, 400},
                                         {100, 100, WalkingDirection::SouthWest, 1200},
                                         {220, std::nullopt, WalkingDirection::East, std::nullopt},
                                         // Slowed, the diagonal still triples; at speed 0 there is
                                         // no step, and next to it none outlasts the bound.
                                         {20, 150, WalkingDirection::NorthEast, 11250},
                                         {0, 150, WalkingDirection::North, 0},
                                         {1, 150, WalkingDirection::North, 30'000},
                                         {8, 100, WalkingDirection::SouthWest, 30'000}}) {
    EXPECT_EQ(player_step_ms(c.speed, c.ground, c.d), c.ms)
        << c.speed << " " << c.ground.value_or(0);
  }
}

TEST(MovementQueue, AKeyStepReplacesAComputedPathAndEndsTheAutoWalk) {
  Queueing w;
  w.queue().queue = {walk(WalkingDirection::North), walk(WalkingDirection::North),
                     walk(WalkingDirection::East)};
  // Both resources are present beforehand, so their absence afterwards shows that the key press
  // cancelled the walk and the action waiting at its end.
  w.world.insert_resource(player::pathfinding::AutoWalkTarget{{101, 98, 7}});
  w.world.insert_resource(player::interaction::intent::PendingWalkAction{{}, {101, 98, 7}});
  w.world.trigger(player::events::MovePlayer{WalkingDirection::South});
  w.world.flush();
  EXPECT_EQ(w.queue().queue, (std::deque<Movement>{walk(WalkingDirection::South)}));
  EXPECT_FALSE(w.world.has_resource<player::pathfinding::AutoWalkTarget>());
  EXPECT_FALSE(w.world.has_resource<player::interaction::intent::PendingWalkAction>());
}

// On an empty queue the turn is simply added. On a full one it replaces the last entry, so three
// entries stay three and the two steps before it are still walked.
TEST(MovementQueue, AKeyTurnTakesThePlaceOfTheLastEntry) {
  Queueing w;
  w.world.trigger(player::events::ChangePlayerDirection{FacingDirection::West});
  EXPECT_EQ(w.queue().queue, (std::deque<Movement>{turn(FacingDirection::West)}));
  w.queue().queue = {walk(WalkingDirection::North), walk(WalkingDirection::East),
                     walk(WalkingDirection::South)};
  w.world.trigger(player::events::ChangePlayerDirection{FacingDirection::East});
  EXPECT_EQ(w.queue().queue,
            (std::deque<Movement>{walk(WalkingDirection::North), walk(WalkingDirection::East),
                                  turn(FacingDirection::East)}));
}

TEST(ProcessMoveQueue, AStepIsSentPlayedAndHeldInFlight) {
  Queueing w;
  w.queue().queue = {walk(WalkingDirection::NorthEast), walk(WalkingDirection::North)};
  w.step();
  EXPECT_EQ(w.sent, (Messages{client::MovePlayer{WalkingDirection::NorthEast}}));
  ASSERT_EQ(w.starts.size(), 1U);
  EXPECT_EQ(w.starts[0].agent_id, kSelf);
  EXPECT_EQ(w.starts[0].direction, WalkingDirection::NorthEast);
  EXPECT_EQ(w.starts[0].stack, std::nullopt);
  // North lowers y and east raises x, so a step from (100, 100) to the northeast expects (101,
  // 99).
  EXPECT_EQ(w.queue().expected_position, (Position{101, 99, 7}));
  // A diagonal takes three times the straight 300 ms.
  EXPECT_EQ(w.queue().step_timer.duration(), std::chrono::milliseconds{900});
  // In flight: nothing more is taken, however long it takes.
  for (int i = 0; i < 100; ++i) w.step();
  // The 100 frames add up to 1600 ms, well past the 900 ms timer. The timer running out therefore
  // doesn't end the wait; the answer has to.
  EXPECT_EQ(w.sent.size(), 1U);
  // Answered, but the step's animation still runs: it waits for that too.
  w.queue().expected_position.reset();
  // Clearing these two fields stands for the server's answer. The `Moving` component is a separate
  // hold, and the second step goes out once both are gone.
  w.queue().pending_direction.reset();
  w.world.insert(w.player, agent::movement::Moving{});
  w.step();
  EXPECT_EQ(w.sent.size(), 1U);
  w.world.remove<agent::movement::Moving>(w.player);
  w.step();
  EXPECT_EQ(w.sent.size(), 2U);
}

TEST(ProcessMoveQueue, ABlockedStepIsRefusedAndTheNextTakenNextFrame) {
  Queueing w;
  // A wall stands on the tile to the north, so the first entry fails and the second has open
  // ground.
  w.lay(100, 99, 100, 99, {kGrass, kWall});
  w.queue().queue = {walk(WalkingDirection::North), walk(WalkingDirection::South)};
  w.step();
  EXPECT_EQ(w.shown, std::vector<std::string>{"You can't go there"});
  EXPECT_TRUE(w.sent.empty());
  // A refused step must leave no wait behind, since no answer will come for a message that was
  // never sent. Its entry is used up, and the next one is taken a frame later.
  EXPECT_FALSE(w.queue().in_flight());
  w.step();
  EXPECT_EQ(w.sent, (Messages{client::MovePlayer{WalkingDirection::South}}));
}

TEST(ProcessMoveQueue, AStepPastTheEdgeOfTheWorldIsNeverSent) {
  Queueing w;
  w.world.get_mut<Position>(w.player).edit() = Position{0, 100, 7};
  // Stepping west from x = 0 would wrap to 65535 in 16 bits. Walkable grass at that spot means the
  // refusal has to come from the edge itself and not from a lack of ground.
  w.lay(65535, 100, 65535, 100, {kGrass});
  w.queue().queue = {walk(WalkingDirection::West)};
  w.step();
  EXPECT_TRUE(w.sent.empty());
  EXPECT_EQ(w.shown, std::vector<std::string>{"You can't go there"});
}

TEST(ProcessMoveQueue, ATurnIsSentShownAndAwaited) {
  Queueing w;
  std::vector<FacingDirection> seen;
  // Captures a local by reference, so the world must not trigger this event after the test's scope
  // ends.
  w.world.add_observer<network::events::AgentChangedDirection>(
      [&](engine::World&, engine::On<network::events::AgentChangedDirection>& e) {
        seen.push_back(e->facing);
      });
  w.queue().queue = {turn(FacingDirection::West), walk(WalkingDirection::North)};
  w.step();
  EXPECT_EQ(w.sent, (Messages{client::ChangeDirection{FacingDirection::West}}));
  // The queue announces the turn itself in the frame it sends it, so the player is seen turning
  // without waiting for the server.
  EXPECT_EQ(seen, std::vector<FacingDirection>{FacingDirection::West});
  // The local confirmation cleared the wait: the step follows next frame.
  EXPECT_FALSE(w.queue().awaiting_turn);
  w.step();
  EXPECT_EQ(w.sent.size(), 2U);
  // Another creature's turn leaves a wait in place.
  w.queue().awaiting_turn = true;
  // The handler compares agent ids: agent 99 is not the player, so the wait stays.
  w.world.trigger(network::events::AgentChangedDirection{{AgentId{99}, FacingDirection::North}});
  EXPECT_TRUE(w.queue().awaiting_turn);
}

TEST(CenterOnPlayer, LooksAtTheMiddleOfThePlayersTile) {
  WalkWorld w;
  w.world.get_mut<engine::Transform>(w.player).edit() = engine::Transform{100.5F, 200.0F, 3.0F};
  // The elevation shifts the view along with the sprite. With 8, y becomes 200 - 24 = 176, and the
  // same 24 on x gives 124.5, which lands on the whole number 125. The depth is fixed and doesn't
  // follow the player's 3.
  w.world.res_mut<player::movement::PlayerElevation>().edit().value = 8.0F;
  const auto camera = w.world.spawn(camera::GameCamera{}, engine::Transform{});
  player::movement::center_on_player(w.world);
  const auto& at = *w.world.get<engine::Transform>(camera);
  EXPECT_EQ(at.x, 125.0F);
  EXPECT_EQ(at.y, 176.0F);
  EXPECT_EQ(at.z, 1000.0F);
}

TEST(PlayerElevation, TheSourceUpToHalfWayThenTheDestination) {
  WalkWorld w;
  auto& map = w.world.res_mut<map::storage::Map>().edit();
  auto box = std::make_shared<items::item::ItemConfig>();
  box->elevation = 8;
  // Just the tile being left has the raised box, so 8 means the source is used and 0 the
  // destination.
  map.tiles[{100, 100, 7}].items = {std::make_shared<items::item::Item>(items::item::Item{box, 1})};
  agent::movement::Moving moving{
      engine::Timer(std::chrono::milliseconds{400}, engine::TimerMode::Once),
      {100, 100, 7},
      {100, 99, 7}};
  // Exactly half of the 400 ms still counts as the source; the single millisecond added later tips
  // it over to the destination.
  moving.timer.tick(std::chrono::milliseconds{200});
  w.world.insert(w.player, moving);
  player::movement::update_player_elevation(w.world);
  EXPECT_EQ(w.world.res<player::movement::PlayerElevation>().value, 8.0F);
  w.world.get_mut<agent::movement::Moving>(w.player).edit().timer.tick(
      std::chrono::milliseconds{1});
  player::movement::update_player_elevation(w.world);
  EXPECT_EQ(w.world.res<player::movement::PlayerElevation>().value, 0.0F);
}

}  // namespace
