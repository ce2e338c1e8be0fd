// Creature steps as the server reports them: snapping to the step's start,
// the step time from speed and ground, the glide and its elevation switch,
// queued moves played one after another, stale queued steps, teleports that
// wait for the step to end, turns, elevation changes and stacking slots.
#include <gtest/gtest.h>

#include "map/draw_order.hpp"
#include "map/floors.hpp"
#include "map/tile_agents.hpp"
#include "src/agent/agent_app.hpp"

namespace agent_tests {
namespace {

using agent::components::Agent;
using agent::components::FacingDirection;
using agent::components::WalkingDirection;
using agent::movement::Moving;
using map::draw_order::DrawOrder;

struct Steps : AgentApp {
  // The component exists just while a step is under way, so its presence is the test for moving.
  bool moving(std::uint16_t id) { return get<Moving>(id) != nullptr; }
  // Frames until the creature stands, at most `limit`.
  int frames_until_standing(std::uint16_t id, int limit = 1000) {
    int frames = 0;
    // The limit keeps a step that never ends from hanging the test; the count returned is then the
    // limit.
    while (moving(id) && frames < limit) {
      t.step();
      ++frames;
    }
    return frames;
  }
};

TEST_F(Steps, AnIdleCreatureIsSnappedToTheStepsStartThenSteps) {
  ground_row(9, 12, 11, 7, 100);
  spawn(5, {10, 10, 7});
  // The creature stands on row 10, but the server reports a start on row 11. The reported start
  // wins.
  move(5, {10, 11, 7}, WalkingDirection::East);
  ASSERT_TRUE(moving(5));
  EXPECT_EQ(get<Moving>(5)->from, (Position{10, 11, 7}));
  EXPECT_EQ(get<Moving>(5)->to, (Position{11, 11, 7}));
  // The position takes the destination as soon as the step starts; only the translation glides
  // there over the step's time.
  EXPECT_EQ(position_of(5), (Position{11, 11, 7}));
  EXPECT_EQ(get<Agent>(5)->facing, FacingDirection::East);
}

TEST_F(Steps, AStepLastsItsDurationAndEndsOnTheTile) {
  ground_row(9, 12, 10, 7, 100);
  spawn(5, {10, 10, 7});
  move(5, {10, 10, 7}, WalkingDirection::East);
  EXPECT_EQ(get<Moving>(5)->timer.duration(), std::chrono::milliseconds{200});
  // 10 ms frames: the timer reaches 200 ms in the 20th.
  EXPECT_EQ(frames_until_standing(5), 20);
  EXPECT_EQ(translation_of(5), (std::array<float, 2>{352.0F, -320.0F}));
  EXPECT_EQ(*get<DrawOrder>(5), (DrawOrder{1, 128.0F, {11, 10, 7}}));
}

TEST_F(Steps, TheElevationSwitchesJustPastHalfWay) {
  ground({10, 10, 7}, 100);
  // Only the destination is raised, by 8, so the frame in which the height is switched can be seen
  // in the translation.
  ground({11, 10, 7}, 100, 8);
  spawn(5, {10, 10, 7});
  move(5, {10, 10, 7}, WalkingDirection::East);
  // Half of the way from x 320 to 352 is 336. The y is still that of the flat source tile.
  t.step_frames(10);  // exactly half of 200 ms: the source's height
  EXPECT_EQ(translation_of(5), (std::array<float, 2>{336.0F, -320.0F}));
  t.step();  // 0.55: the destination's; 337.6 - 8 is drawn at 330
  EXPECT_EQ(translation_of(5), (std::array<float, 2>{330.0F, -312.0F}));
}

TEST_F(Steps, QueuedStepsPlayOneAfterAnotherAtFullLength) {
  ground_row(9, 14, 10, 7, 100);
  spawn(5, {10, 10, 7});
  move(5, {10, 10, 7}, WalkingDirection::East);
  move(5, {11, 10, 7}, WalkingDirection::East);
  move(5, {12, 10, 7}, WalkingDirection::East);
  // The first step starts at once and does not pass through the queue's count; the other two wait.
  EXPECT_EQ(get<agent::movement::MoveQueue>(5)->moves.size(), 2U);
  // Three steps of 20 frames each. One idle frame between steps would give 62.
  EXPECT_EQ(frames_until_standing(5), 60);
  EXPECT_EQ(position_of(5), (Position{13, 10, 7}));
}

TEST_F(Steps, TheNextStepStartsInTheFrameThePreviousEnds) {
  ground_row(9, 14, 10, 7, 100);
  spawn(5, {10, 10, 7});
  move(5, {10, 10, 7}, WalkingDirection::East);
  move(5, {11, 10, 7}, WalkingDirection::East);
  t.step_frames(20);
  ASSERT_TRUE(moving(5));
  EXPECT_EQ(get<Moving>(5)->from, (Position{11, 10, 7}));
  // The new timer is not ticked in the frame it starts in. Were it ticked there, it would read 10
  // ms and the step would lose a frame.
  EXPECT_EQ(get<Moving>(5)->timer.elapsed(), engine::Nanos{0});
}

TEST_F(Steps, AStaleQueuedStepIsDroppedWhileOthersWaitAndForcedWhenLast) {
  ground_row(9, 30, 10, 7, 100);
  spawn(5, {10, 10, 7});
  move(5, {10, 10, 7}, WalkingDirection::East);
  // Stale because the creature will stand at x 11 when this step's turn comes, not at 20.
  move(5, {20, 10, 7}, WalkingDirection::East);  // stale, with one behind it
  move(5, {11, 10, 7}, WalkingDirection::East);
  t.step_frames(20);  // first step ends; the stale one is dropped
  // Dropping the stale step takes up this frame's turn, so the creature stands for one frame with
  // the valid step still queued.
  EXPECT_FALSE(moving(5));
  EXPECT_EQ(get<agent::movement::MoveQueue>(5)->moves.size(), 1U);
  t.step();  // the next one starts where the creature stands
  ASSERT_TRUE(moving(5));
  EXPECT_EQ(get<Moving>(5)->from, (Position{11, 10, 7}));
  frames_until_standing(5);

  // A lone stale step: the creature jumps to its start, then glides.
  move(5, {12, 10, 7}, WalkingDirection::West);
  move(5, {25, 10, 7}, WalkingDirection::East);
  t.step_frames(20);  // the west step ends and the lone stale one starts at once
  ASSERT_TRUE(moving(5));
  EXPECT_EQ(get<Moving>(5)->from, (Position{25, 10, 7}));
  // The step from x 25 to 26 counts as under way, so the position is already its end.
  EXPECT_EQ(position_of(5), (Position{26, 10, 7}));
}

TEST_F(Steps, ATileWithoutGroundSpeedPlacesTheCreatureAtOnce) {
  ground({10, 10, 7}, 100);
  // A tile that has no ground speed gives no step time, so there is nothing to glide over.
  ground({11, 10, 7}, std::nullopt);
  spawn(5, {10, 10, 7});
  move(5, {10, 10, 7}, WalkingDirection::East);
  EXPECT_FALSE(moving(5));
  EXPECT_EQ(position_of(5), (Position{11, 10, 7}));
  EXPECT_EQ(translation_of(5), (std::array<float, 2>{352.0F, -320.0F}));
}

TEST_F(Steps, ASpeedChangeWaitsForTheNextStep) {
  ground_row(9, 14, 10, 7, 100);
  spawn(5, {10, 10, 7});
  move(5, {10, 10, 7}, WalkingDirection::East);
  network::events::AgentSpeedUpdated speed;
  speed.agent_id = AgentId{5};
  speed.speed = 110;
  world().trigger(speed);
  // The running step keeps the length it was started with; the new speed is read when the next
  // step starts.
  EXPECT_EQ(get<Moving>(5)->timer.duration(), std::chrono::milliseconds{200});
  frames_until_standing(5);
  move(5, {11, 10, 7}, WalkingDirection::East);
  // At half the speed, 110 instead of 220, the step on the same ground takes twice as long.
  EXPECT_EQ(get<Moving>(5)->timer.duration(), std::chrono::milliseconds{400});
}

TEST(RetimeStep, KeepsTheShareWalkedAtTheNewLength) {
  using std::chrono::milliseconds;
  // Builds a timer that has already run for the given time. When that equals its length, the timer
  // is finished.
  const auto timer_at = [](milliseconds length, milliseconds walked) {
    engine::Timer timer(length, engine::TimerMode::Once);
    timer.tick(walked);
    return timer;
  };
  struct Case {
    const char* what;
    engine::Timer timer;
    std::uint32_t old_ms;
    std::uint32_t new_ms;
    milliseconds length;
    milliseconds walked;
    bool finished;
  };
  // Length and time walked are both scaled by new over old: 100 of 300 ms becomes 200 of 600. A 10
  // ms glide timed at 300 and now at 600 becomes 20 ms. From 1 to 30'000 the 300 ms would grow to
  // 9'000'000, so the length is held at 30'000. An old time of 0 cannot be divided by, and the new
  // time is taken as it is.
  const std::vector<Case> cases{
      {"slowed down", timer_at(milliseconds{300}, milliseconds{100}), 300, 600, milliseconds{600},
       milliseconds{200}, false},
      {"sped up from the bound", timer_at(milliseconds{30'000}, milliseconds{15'000}), 30'000, 300,
       milliseconds{300}, milliseconds{150}, false},
      {"a glide of its own keeps its proportion", timer_at(milliseconds{10}, milliseconds{0}), 300,
       600, milliseconds{20}, milliseconds{0}, false},
      {"speed 0 ends it", timer_at(milliseconds{300}, milliseconds{100}), 300, 0, milliseconds{0},
       milliseconds{0}, true},
      {"never past the bound", timer_at(milliseconds{300}, milliseconds{0}), 1, 30'000,
       milliseconds{30'000}, milliseconds{0}, false},
      {"timed at 0, takes the new time", timer_at(milliseconds{5}, milliseconds{0}), 0, 300,
       milliseconds{300}, milliseconds{0}, false},
      {"a finished step stays so", timer_at(milliseconds{300}, milliseconds{300}), 300, 600,
       milliseconds{300}, milliseconds{300}, true},
  };
  for (const auto& c : cases) {
    const engine::Timer got = agent::movement::retime_step(c.timer, c.old_ms, c.new_ms);
    EXPECT_EQ(got.duration(), c.length) << c.what;
    EXPECT_EQ(got.elapsed(), c.walked) << c.what;
    EXPECT_EQ(got.finished(), c.finished) << c.what;
  }
}

TEST_F(Steps, ASpeedTooLowForAnyWalkGivesABoundedOrNoStep) {
  ground_row(9, 14, 10, 7, 150);
  spawn(5, {10, 10, 7}, 100, 0, 1, FacingDirection::South, 1);
  move(5, {10, 10, 7}, WalkingDirection::East);
  // The time for speed 1 would be far longer, so it is held at 30 seconds.
  EXPECT_EQ(get<Moving>(5)->timer.duration(), std::chrono::milliseconds{30'000});
  // A creature that cannot walk at all is placed on the tile in the next frame.
  spawn(6, {10, 10, 7}, 100, 0, 1, FacingDirection::South, 0);
  move(6, {10, 10, 7}, WalkingDirection::East);
  t.step();
  EXPECT_FALSE(moving(6));
  EXPECT_EQ(position_of(6), (Position{11, 10, 7}));
}

TEST_F(Steps, MessagesForUnknownCreaturesChangeNothing) {
  move(9, {10, 10, 7}, WalkingDirection::East);
  teleport(9, {10, 10, 7});
  // The internal event that starts a step is sent directly as well, since it can name a creature
  // that is no longer there.
  world().trigger(
      agent::movement::StartAgentMove{std::nullopt, AgentId{9}, WalkingDirection::East});
  t.step();
  // None of the three messages may create a creature for the unknown id.
  EXPECT_TRUE(world().query<engine::Entity>(engine::With<Agent>{}).entities().empty());
}

TEST_F(Steps, ATeleportBehindQueuedStepsLandsAsTheLastStepEnds) {
  ground_row(9, 14, 10, 7, 100);
  ground({50, 50, 6}, 100);
  spawn(5, {10, 10, 7});
  move(5, {10, 10, 7}, WalkingDirection::East);
  move(5, {11, 10, 7}, WalkingDirection::East);
  teleport(5, {50, 50, 6}, 1);
  // One frame short of the two steps' 40. The position is already the second step's end, and the
  // teleport is still waiting.
  t.step_frames(39);
  EXPECT_EQ(position_of(5), (Position{12, 10, 7}));
  t.step();
  EXPECT_FALSE(moving(5));
  EXPECT_EQ(position_of(5), (Position{50, 50, 6}));
  // On floor 6 the tile is drawn one tile further left and up.
  EXPECT_EQ(translation_of(5), (std::array<float, 2>{1568.0F, -1568.0F}));
  // A change of floor also moves the creature under the other floor's entity.
  EXPECT_EQ(world().parent(entity_of(5)), world().res<map::floors::FloorEntities>()[6]);
}

TEST_F(Steps, ATeleportOfACreatureWithoutQueueWaitsForItsStep) {
  ground_row(9, 14, 10, 7, 100);
  spawn(5, {10, 10, 7});
  // Without a queue a teleport cannot line up behind the steps. It is held as a single pending
  // place instead, which is why a later one overwrites an earlier one.
  world().remove<agent::movement::MoveQueue>(entity_of(5));
  move(5, {10, 10, 7}, WalkingDirection::East);
  teleport(5, {30, 30, 7});
  teleport(5, {40, 40, 7});  // replaces the first
  // The step takes 20 frames; the teleport must not cut it short in the 19th.
  t.step_frames(19);
  EXPECT_EQ(position_of(5), (Position{11, 10, 7}));
  t.step();
  EXPECT_EQ(position_of(5), (Position{40, 40, 7}));
}

TEST_F(Steps, ATeleportToAFloorTheMapLacksIsIgnored) {
  spawn(5, {10, 10, 7});
  teleport(5, {30, 30, 16});
  t.step();
  EXPECT_EQ(position_of(5), (Position{10, 10, 7}));
  // Neither the queue nor the pending component may hold the refused teleport, or it would be
  // carried out at a later step's end.
  EXPECT_TRUE(get<agent::movement::MoveQueue>(5)->moves.empty());
  EXPECT_EQ(get<agent::movement::ShouldTeleport>(5), nullptr);
}

TEST_F(Steps, TurnsChangeTheFacingOnly) {
  spawn(5, {10, 10, 7});
  network::events::AgentChangedDirection turn;
  turn.agent_id = AgentId{5};
  turn.facing = FacingDirection::West;
  world().trigger(turn);
  t.step();
  EXPECT_EQ(get<Agent>(5)->facing, FacingDirection::West);
  EXPECT_EQ(record_of(5).bounds[0], 3.0F);  // the West box
}

TEST_F(Steps, AChangedElevationMovesStandingCreaturesOnly) {
  ground_row(9, 14, 10, 7, 100);
  spawn(5, {10, 10, 7});
  spawn(6, {12, 10, 7});
  // Its position becomes x 11 at once while it is still drawn at x 12, so the update for tile 11
  // below does concern a creature in motion.
  move(6, {12, 10, 7}, WalkingDirection::West);
  ground({10, 10, 7}, 100, 8);
  ground({11, 10, 7}, 100, 8);
  world().trigger(agent::movement::UpdateElevation{{10, 10, 7}});
  world().trigger(agent::movement::UpdateElevation{{11, 10, 7}});
  // The event acts right away, with no frame in between: x 320 - 8 and y -320 + 8.
  EXPECT_EQ(translation_of(5), (std::array<float, 2>{312.0F, -312.0F}));
  // Still at the step's start, 12 * 32 = 384, and at the old height. Placing it on its tile here
  // would make it jump ahead of its glide.
  EXPECT_EQ(translation_of(6), (std::array<float, 2>{384.0F, -320.0F}));
}

TEST_F(Steps, AStandingCreaturesSubFollowsItsStackSlot) {
  spawn(5, {10, 10, 7});
  t.step();
  world().get_mut<map::tile_agents::StackSlot>(entity_of(5)).edit().value = 2;
  t.step();
  // The sub value is 128 plus the slot, so creatures sharing a tile are given different places in
  // the draw order.
  EXPECT_EQ(get<DrawOrder>(5)->sub, 130.0F);
}

}  // namespace
}  // namespace agent_tests
