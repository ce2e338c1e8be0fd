// The server's answers to the player's steps against the prediction.
#include <tuple>

#include <gtest/gtest.h>

#include "player/interaction/intent.hpp"
#include "player/movement.hpp"
#include "player/pathfinding.hpp"
#include "support/log_capture.hpp"
#include "walk_world.hpp"

namespace {

using namespace walk_tests;
using agent::components::WalkingDirection;
using agent::movement::Moving;
using player::movement::Movement;
namespace client = network::messages::client;
using Messages = std::vector<network::messages::ClientMessage>;
using std::chrono::milliseconds;

// The tile a step starts from, and the default place of the player in these tests.
constexpr Position kFrom{100, 100, 7};

// Lays grass from (80, 80) to (120, 120) around the start, so that steps and searches for a way
// have ground, and attaches the three handlers for the server's answers. They are called through
// triggers alone; no frame runs in between.
struct Answers : WalkWorld {
  explicit Answers(Position at = kFrom) : WalkWorld(at) {
    lay(80, 80, 120, 120, {kGrass});
    world.add_observer<network::events::PlayerWalk>(player::movement::on_ack_walk);
    world.add_observer<network::events::PlayerWalkDenied>(player::movement::on_walk_denied);
    world.add_observer<network::events::PlayerPosition>(player::movement::on_player_position);
  }
  // A step North from (100, 100, 7) in flight, the creature already on its destination.
  void north_in_flight() {
    queue().expected_position = Position{100, 99, 7};
    queue().pending_direction = WalkingDirection::North;
    // The prediction moves the creature before the server answers, so its source tile is no longer
    // its position.
    world.get_mut<Position>(player).edit() = Position{100, 99, 7};
  }
  // Without tiles the answer only confirms a place, which is enough where the tiles do not matter.
  void ack(Position at, std::vector<network::messages::FloorTiles> tiles = {}) {
    world.trigger(network::events::PlayerWalk{{at, std::move(tiles)}});
    world.flush();
  }
  // Null while no glide is under way; the tests use this to tell a silent confirmation from a
  // replayed step.
  const Moving* moving() { return world.get<Moving>(player); }
  // The positions in the order they were queued, which shows both how many tiles were applied and
  // how the descriptions were laid out.
  std::vector<Position> redraw() {
    const auto& q = world.res<items::instancing::ChangedTileQueue>().positions;
    return {q.begin(), q.end()};
  }
};

// Fills only the first entry of the tile; the others stay empty.
network::messages::Tile described(items::item::ItemId id) {
  network::messages::Tile tile{};
  tile[0] = std::pair{id, std::uint8_t{1}};
  return tile;
}

TEST(AckWalk, APredictionThatHoldsKeepsTheQueueAndFillsTheNewRow) {
  Answers a;
  a.north_in_flight();
  a.queue().queue = {Movement{Movement::Walk{WalkingDirection::East}}};
  // Two more than the 18 tiles of a row, to show that the length of the server's list does not
  // decide how far the row reaches.
  std::vector<network::messages::Tile> row(20, described(kGrass));
  a.ack({100, 99, 7}, {{7, row}});
  EXPECT_FALSE(a.queue().in_flight());
  EXPECT_EQ(a.queue().queue.size(), 1U);
  EXPECT_EQ(a.moving(), nullptr);
  const auto drawn = a.redraw();
  ASSERT_EQ(drawn.size(), 18U);  // the surplus two descriptions are ignored
  // With the centre at (100, 99) the row runs from 100 - 8 = 92 to 100 + 9 = 109, which makes 18
  // tiles, and lies 6 above the centre, at y 93.
  EXPECT_EQ(drawn.front(), (Position{92, 93, 7}));
  EXPECT_EQ(drawn.back(), (Position{109, 93, 7}));
  EXPECT_EQ(a.world.res<map::viewport::ViewportCenter>().center, (Position{100, 99, 7}));
}

TEST(AckWalk, OneStepElsewhereIsReplayedFromTheStepsSource) {
  Answers a;
  a.north_in_flight();
  a.queue().queue = {Movement{Movement::Walk{WalkingDirection::East}}};
  // The answer differs from the start in both x and y, so a row and a column are new: 18 tiles for
  // the row and 13 more for the column, the shared corner being described once.
  std::vector<network::messages::Tile> edge(31, described(kGrass));
  a.ack({101, 99, 7}, {{7, edge}});
  // The queued steps were planned from the predicted tile, so they are dropped when the player
  // turns out to be elsewhere.
  EXPECT_TRUE(a.queue().queue.empty());
  ASSERT_NE(a.moving(), nullptr);
  // The glide starts at the tile the step left, not at (100, 99, 7) where the prediction had put
  // the creature.
  EXPECT_EQ(a.moving()->from, kFrom);
  EXPECT_EQ(a.moving()->to, (Position{101, 99, 7}));
  EXPECT_EQ(a.moving()->timer.duration(), milliseconds{900});
  // The glide and the wait before the next step last equally long, so the player cannot step on
  // before the creature arrives.
  EXPECT_EQ(a.queue().step_timer.duration(), milliseconds{900});
  EXPECT_EQ(a.position(), (Position{101, 99, 7}));
  // The top row, then the right column from its second row down.
  const auto drawn = a.redraw();
  ASSERT_EQ(drawn.size(), 31U);
  EXPECT_EQ(drawn[17], (Position{110, 93, 7}));
  EXPECT_EQ(drawn[18], (Position{110, 94, 7}));
}

TEST(AckWalk, AnythingFartherIsAskedAboutAndNothingApplied) {
  const std::vector<std::pair<const char*, Position>> cases = {{"five tiles away", {105, 99, 7}},
                                                               {"another floor", {100, 99, 6}}};
  for (const auto& [name, at] : cases) {
    Answers a;
    a.north_in_flight();
    // The tiles are sent along on purpose: they belong to a centre that was not accepted, so none
    // may be drawn.
    a.ack(at, {{7, std::vector<network::messages::Tile>(18, described(kGrass))}});
    EXPECT_EQ(a.sent, (Messages{client::GetPlayerPosition{}})) << name;
    EXPECT_TRUE(a.redraw().empty()) << name;
    EXPECT_EQ(a.world.res<map::viewport::ViewportCenter>().center, std::nullopt) << name;
    // The step counts as answered even so; otherwise the player would stay blocked waiting for it.
    EXPECT_FALSE(a.queue().in_flight()) << name;
  }
  // With no step of its own under way, only a neighbouring tile is a step;
  // the world's far edge is never next to its near one.
  const std::vector<std::tuple<const char*, Position, Position>> idle_cases = {
      {"the own tile", kFrom, kFrom},
      {"west across the edge", {0, 100, 7}, {65535, 100, 7}},
      {"east across the edge", {65535, 100, 7}, {0, 100, 7}},
      {"north-west across the corner", {0, 0, 7}, {65535, 65535, 7}},
  };
  // Coordinates have 16 bits, so 0 - 1 wraps to 65535. A comparison that wrapped in this way would
  // take the opposite edges for neighbours.
  for (const auto& [name, from, at] : idle_cases) {
    Answers idle{from};
    idle.ack(at);
    EXPECT_EQ(idle.sent, (Messages{client::GetPlayerPosition{}})) << name;
    EXPECT_EQ(idle.moving(), nullptr) << name;
    EXPECT_EQ(idle.position(), from) << name;
  }
}

TEST(AckWalk, AnUnknownItemStopsTheTilesButNotTheCentre) {
  Answers a;
  a.north_in_flight();
  std::vector<network::messages::Tile> row(18, described(kGrass));
  // The fourth tile is the unknown one, so the three before it are applied and nothing after it.
  row[3] = described(items::item::ItemId{999});
  // The second floor holds the same row. A total of three tiles shows that the stop covers the
  // remaining floors too, not just the rest of this row.
  a.ack({100, 99, 7}, {{7, row}, {6, row}});
  EXPECT_EQ(a.redraw().size(), 3U);
  EXPECT_EQ(a.world.res<map::viewport::ViewportCenter>().center, (Position{100, 99, 7}));
}

TEST(WalkDenied, GlidesBackAndSearchesAgainForAWaitingAction) {
  Answers a;
  a.north_in_flight();
  // One step left over from before the denial. The two steps expected below can only come from a
  // new search.
  a.queue().queue = {Movement{Movement::Walk{WalkingDirection::North}}};
  a.world.insert_resource(player::interaction::intent::PendingWalkAction{{}, {100, 97, 7}});
  a.world.trigger(network::events::PlayerWalkDenied{});
  a.world.flush();
  ASSERT_NE(a.moving(), nullptr);
  EXPECT_EQ(a.moving()->from, (Position{100, 99, 7}));
  EXPECT_EQ(a.moving()->to, kFrom);
  // No glide was running whose remaining time could be used, so the way back takes the shortest
  // length of 1 ms.
  EXPECT_EQ(a.moving()->timer.duration(), milliseconds{1});
  EXPECT_FALSE(a.queue().in_flight());
  // Searched from (100, 100), where the player is put back: two steps North reach (100, 98), next
  // to the action's tile at (100, 97).
  EXPECT_EQ(a.queue().queue,
            (std::deque<Movement>{Movement{Movement::Walk{WalkingDirection::North}},
                                  Movement{Movement::Walk{WalkingDirection::North}}}));
  // The action is still waiting; it is to be carried out once the new steps are done.
  EXPECT_TRUE(a.world.has_resource<player::interaction::intent::PendingWalkAction>());
}

TEST(WalkDenied, AnActionDroppedMeanwhileIsNotSearchedFor) {
  Answers a;
  a.north_in_flight();
  a.world.trigger(network::events::PlayerWalkDenied{});
  a.world.flush();
  EXPECT_TRUE(a.queue().queue.empty());
  // Without a target there is no search, so there is also no message about a missing way.
  EXPECT_TRUE(a.shown.empty());
  EXPECT_TRUE(a.sent.empty());
}

TEST(WalkDenied, AnAutomaticWalkWithoutAWayEnds) {
  Answers a;
  a.north_in_flight();
  // The target lies on floor 6 while the player is on 7, so the search on his floor finds nothing.
  a.world.insert_resource(player::pathfinding::AutoWalkTarget{{100, 95, 6}});
  a.world.trigger(network::events::PlayerWalkDenied{});
  a.world.flush();
  // The target has to go, or the walk would count as still running with no steps to take.
  EXPECT_FALSE(a.world.has_resource<player::pathfinding::AutoWalkTarget>());
  EXPECT_EQ(a.shown, std::vector<std::string>{"There is no way."});
  // Nothing in flight: only the queue empties.
  Answers idle;
  idle.queue().queue = {Movement{Movement::Walk{WalkingDirection::North}}};
  idle.world.trigger(network::events::PlayerWalkDenied{});
  idle.world.flush();
  EXPECT_TRUE(idle.queue().queue.empty());
  // With no step to take back there is nowhere to glide to, so the creature stays as it is.
  EXPECT_EQ(idle.moving(), nullptr);
}

TEST(PlayerPosition, GlidesThereInTheTimeLeftAndKeepsTheQueue) {
  Answers a;
  a.queue().queue = {Movement{Movement::Walk{WalkingDirection::North}}};
  // Ten tiles away is accepted here, unlike in a step's answer: this message states where the
  // player is, so distance does not matter.
  a.world.trigger(network::events::PlayerPosition{{{110, 100, 7}}});
  a.world.flush();
  ASSERT_NE(a.moving(), nullptr);
  EXPECT_EQ(a.moving()->timer.duration(), milliseconds{1});
  EXPECT_EQ(a.moving()->to, (Position{110, 100, 7}));
  // The queued step survives, in contrast to an answer that contradicts a step.
  EXPECT_EQ(a.queue().queue.size(), 1U);

  // A glide of 300 ms with 100 ms behind it has 200 ms left, and the correction has to arrive
  // within that time instead of starting a full step anew.
  Moving running{engine::Timer(milliseconds{300}, engine::TimerMode::Once), kFrom, {100, 101, 7}};
  running.timer.tick(milliseconds{100});
  a.world.insert(a.player, running);
  a.world.trigger(network::events::PlayerPosition{{{120, 100, 7}}});
  a.world.flush();
  EXPECT_EQ(a.moving()->timer.duration(), milliseconds{200});
}

TEST(PlayerPosition, AFloorAboveFifteenIsIgnoredWithAWarning) {
  Answers a;
  a.north_in_flight();
  support::LogCapture log;
  a.world.trigger(network::events::PlayerPosition{{{100, 99, 16}}});
  a.world.flush();
  EXPECT_EQ(a.moving(), nullptr);
  // The message is dropped as a whole, so the step keeps waiting for its real answer and the
  // creature stays on the predicted tile.
  EXPECT_TRUE(a.queue().in_flight());
  EXPECT_EQ(a.position(), (Position{100, 99, 7}));
  const auto warnings = log.texts("player::movement", spdlog::level::warn);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("floor 16"), std::string::npos) << warnings[0];
}

}  // namespace
