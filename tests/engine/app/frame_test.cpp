/*
 * Runs an App one frame at a time and compares what its systems recorded with the expected list.
 * The systems write to the test log or to locals they capture by reference, so those locals must
 * outlive the frames. Where a frame number matters, the test's own loop variable is the one the
 * systems capture, and it gates their writes and labels what they saw. The cases go from schedule
 * order and fixed steps to change detection, removals, messages and the exit code.
 */
#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/testing/test_app.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::App;
using engine::Time;
using engine::World;
using engine::testing::log_event;
using engine::testing::log_system;
using engine::testing::TestApp;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

enum class Mode { Menu, Play };

// 64 of these steps make exactly one second (64 * 15625 us = 1000000 us), so a one second frame
// leaves no remainder.
constexpr std::chrono::nanoseconds kFixedStep = 15625us;

TEST(Frame, FirstFrameRunsStartupBeforeTheInitialStateEnter) {
  TestApp t;
  t.set_frame_length(kFixedStep);  // exactly one fixed step per frame
  App& app = t.app();
  app.init_state(Mode::Menu);
  app.add_systems(engine::Startup, [](World& w) {
    // The text depends on the state found, so a missing state shows up as a wrong first entry in
    // the list below.
    log_event(w, engine::current_state<Mode>(w) == Mode::Menu ? "startup sees Menu"
                                                              : "startup without state");
  });
  app.add_systems(engine::PreUpdate, log_system("pre"));
  app.add_systems(engine::OnEnter(Mode::Menu), log_system("enter Menu"));
  app.add_systems(engine::StateTransition, log_system("transition"));
  app.add_systems(engine::FixedUpdate, log_system("fixed"));
  app.add_systems(engine::Update, log_system("update"));
  app.add_systems(engine::PostUpdate, log_system("post"));
  app.add_systems(engine::Last, log_system("last"));

  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("startup sees Menu", "pre", "enter Menu", "transition",
                                        "fixed", "update", "post", "last"));
  // Startup and the initial OnEnter belong to the first frame alone, so both are gone from the
  // second log.
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("pre", "transition", "fixed", "update", "post", "last"));
}

struct FixedCase {
  std::string label;
  std::vector<std::chrono::nanoseconds> frames;
  // Parallel to frames: entry i is the number of fixed runs expected in frame i, not a running
  // total.
  std::vector<int> runs;
};
void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.label; }

class FixedUpdateRuns : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedUpdateRuns, RunZeroOrMoreTimesPerFrameCarryingTheRemainder) {
  TestApp t;
  int runs = 0;
  t.app().add_systems(engine::FixedUpdate, [&runs](World&) { ++runs; });
  std::vector<int> seen;
  for (auto length : GetParam().frames) {
    // Reset per frame, so that seen collects counts for single frames.
    runs = 0;
    // Frame lengths differ within one case, so the clock is moved by hand before each update.
    t.clock().advance(length);
    t.app().update();
    seen.push_back(runs);
  }
  EXPECT_THAT(seen, ElementsAreArray(GetParam().runs));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FixedUpdateRuns,
    ::testing::Values(FixedCase{"exact_steps", {kFixedStep, kFixedStep, kFixedStep}, {1, 1, 1}},
                      FixedCase{
                          "short_frames_carry", {10ms, 10ms, 10ms, 10ms, 10ms}, {0, 1, 0, 1, 1}},
                      FixedCase{"long_frames_carry", {40ms, 40ms, 40ms}, {2, 3, 2}},
                      FixedCase{"zero_length_frame", {0ms, 0ms}, {0, 0}},
                      FixedCase{"long_frame_runs_every_step_it_covers", {1s, 10ms}, {64, 0}}),
    [](const auto& info) { return info.param.label; });

TEST(FixedUpdateClock, SystemsSeeTheFixedClock) {
  TestApp t;
  t.set_frame_length(40ms);
  std::vector<std::chrono::nanoseconds> deltas, elapsed;
  // The same call, schedule_delta, gives the fixed step here and the whole 40 ms frame in Update
  // below. The fixed clock has already moved when the system runs, so the first run reads 15.625
  // ms and not zero.
  t.app().add_systems(engine::FixedUpdate, [&](World& w) {
    deltas.push_back(engine::schedule_delta(w));
    elapsed.push_back(w.res<Time>().fixed_elapsed());
  });
  std::chrono::nanoseconds update_delta{};
  t.app().add_systems(engine::Update, [&](World& w) { update_delta = engine::schedule_delta(w); });
  t.step();
  EXPECT_THAT(deltas, ElementsAre(kFixedStep, kFixedStep));
  EXPECT_THAT(elapsed, ElementsAre(kFixedStep, 2 * kFixedStep));
  EXPECT_EQ(update_delta, 40ms);
  // Two steps use 31.25 ms of the 40, which leaves 8.75 ms for the next frame.
  EXPECT_EQ(t.world().res<Time>().fixed_overstep(), 40ms - 2 * kFixedStep);
}

TEST(FixedUpdateClock, ChangedStepSurvivesAClockChange) {
  App app;
  // The step is changed before the clock is replaced. If the replacement brought back the default
  // step, 35 ms would give two runs of 15.625 ms instead of three of 10 ms.
  ASSERT_TRUE(app.world().res_mut<Time>().edit().set_fixed_step(10ms));
  auto clock = std::make_unique<engine::ManualClock>(5s);
  // Taken before the move, because the test still has to advance the clock once the app owns it.
  engine::ManualClock& manual = *clock;
  app.set_clock(std::move(clock));
  int runs = 0;
  app.add_systems(engine::FixedUpdate, [&runs](World&) { ++runs; });
  manual.advance(35ms);
  app.update();
  EXPECT_EQ(runs, 3);
  // The new clock starts at 5 s; a delta of 35 ms shows that this start value is not counted as
  // frame time.
  EXPECT_EQ(app.world().res<Time>().delta(), 35ms);
}

// ---- change detection across systems ---------------------------------------

struct Health {
  int value = 0;
};

struct ChangeCase {
  std::string label;
  engine::ScheduleLabel writer;
  engine::ScheduleLabel reader;
  bool reader_first;  // within the same schedule
  // 2 when the reader still runs after the writer in that frame, 3 when it has already run and
  // must wait for the next one.
  int frame_seen;     // the write happens in frame 2
};
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.label; }

class ChangeDetection : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeDetection, ReaderSeesAnotherSystemsWriteExactlyOnce) {
  const ChangeCase& c = GetParam();
  TestApp t;
  t.world().spawn(Health{});
  int frame = 0;
  auto writer = [&frame](World& w) {
    if (frame != 2) return;
    for (auto [h] : w.query<Health>()) h.edit().value += 1;
  };
  std::vector<int> seen;
  auto reader = [&](World& w) {
    // Records the frame number at each sighting, so a change reported twice would add an extra
    // entry.
    if (w.query<const Health>(engine::Changed<Health>{}).count() > 0) seen.push_back(frame);
  };
  // Two systems without constraints in one schedule run in the order they were added, so the order
  // of these calls is what reader_first controls.
  if (c.reader_first) {
    t.app().add_systems(c.reader, reader);
    t.app().add_systems(c.writer, writer);
  } else {
    t.app().add_systems(c.writer, writer);
    t.app().add_systems(c.reader, reader);
  }
  // Uses the captured variable itself; a loop variable declared here would leave the systems
  // reading 0.
  for (frame = 1; frame <= 4; ++frame) t.step();
  // Frame 1 is the reader's first run: the spawned value counts as new.
  EXPECT_THAT(seen, ElementsAre(1, c.frame_seen));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeDetection,
    ::testing::Values(ChangeCase{"reader_after_writer", engine::Update, engine::Update, false, 2},
                      ChangeCase{"reader_before_writer", engine::Update, engine::Update, true, 3},
                      ChangeCase{"reader_in_a_later_schedule", engine::PreUpdate, engine::Last,
                                 false, 2},
                      ChangeCase{"reader_in_an_earlier_schedule", engine::PostUpdate,
                                 engine::PreUpdate, false, 3}),
    [](const auto& info) { return info.param.label; });

TEST(ChangeDetection, SystemDoesNotSeeItsOwnWrite) {
  TestApp t;
  t.world().spawn(Health{});
  std::vector<std::size_t> changed;
  t.app().add_systems(engine::Update, [&](World& w) {
    // Counted before the edit below. The 1 in the first run comes from the spawn; the later zeros
    // show that the edit of the previous run is not reported back to the system that made it.
    changed.push_back(w.query<const Health>(engine::Changed<Health>{}).count());
    for (auto [h] : w.query<Health>()) h.edit().value += 1;
  });
  t.step_frames(3);
  EXPECT_THAT(changed, ElementsAre(1u, 0u, 0u));
}

TEST(ChangeDetection, EachReaderSeesARemovalOnce) {
  TestApp t;
  const engine::Entity e = t.world().spawn(Health{});
  int frame = 0;
  std::vector<std::string> seen;
  auto reader = [&](std::string who) {
    // The name is copied because the inner lambda outlives this call, while frame and seen are
    // shared by reference.
    return [&, who](World& w) {
      if (!w.removed<Health>().empty()) seen.push_back(who + std::to_string(frame));
    };
  };
  t.app().add_systems(engine::PreUpdate, reader("pre"));
  // The chain puts the removal ahead of the update reader, which sees it in frame 2. The PreUpdate
  // reader has already run by then and sees it in frame 3.
  t.app().add_systems(engine::Update, engine::chain(
                                          [&](World& w) {
                                            if (frame == 2) w.remove<Health>(e);
                                          },
                                          reader("update")));
  for (frame = 1; frame <= 4; ++frame) t.step();
  EXPECT_THAT(seen, ElementsAre("update2", "pre3"));
}

// ---- messages and exit -------------------------------------------------------

struct Ping {
  int n;
};

TEST(MessageBuffers, LiveAcrossOneFrameBoundary) {
  TestApp t;
  t.app().add_message<Ping>();
  int frame = 0;
  std::vector<std::string> seen;
  auto reader = [&](std::string who) {
    // The cursor lives in the closure and keeps its position between runs, hence mutable. A new
    // cursor on each run could return the same Ping again while the buffer still holds it.
    return [&, who, cursor = engine::MessageReader<Ping>{}](World& w) mutable {
      for (const Ping& p : cursor.read(w.res<engine::Messages<Ping>>()))
        seen.push_back(who + std::to_string(p.n) + "@" + std::to_string(frame));
    };
  };
  t.app().add_systems(engine::PreUpdate, reader("pre"));
  t.app().add_systems(engine::Update, [&](World& w) {
    if (frame == 1) w.res_mut<engine::Messages<Ping>>().edit().send(Ping{7});
  });
  t.app().add_systems(engine::Last, reader("last"));
  for (frame = 1; frame <= 3; ++frame) t.step();
  EXPECT_THAT(seen, ElementsAre("last7@1", "pre7@2"));
  // Two frame boundaries later the buffer no longer holds it.
  engine::MessageReader<Ping> late;
  EXPECT_TRUE(late.read(t.world().res<engine::Messages<Ping>>()).empty());
}

TEST(Exit, RunReturnsTheFirstRequestedCode) {
  App app;
  int runs = 0;
  app.add_systems(engine::Update, [&runs](World& w) {
    // Four runs return early and the fifth sends both codes, so the frame that asks for the exit
    // is counted in frame_count.
    if (++runs < 5) return;
    auto messages = w.res_mut<engine::Messages<engine::AppExit>>();
    messages.edit().send(engine::AppExit{3});
    messages.edit().send(engine::AppExit{4});
  });
  EXPECT_EQ(app.run(), 3);
  EXPECT_EQ(app.frame_count(), 5u);
}

TEST(Exit, UpdateDuringAPluginBuildStopsTheProgram) {
  struct Eager : engine::Plugin {
    void build(App& app) override { app.update(); }
  };
  // The exit would end the test binary, so the statement runs in a death test that checks the code
  // and the message.
  EXPECT_EXIT(App().add_plugin<Eager>(), ::testing::ExitedWithCode(101),
              "cannot run while plugin .*Eager is still building");
}

}  // namespace
