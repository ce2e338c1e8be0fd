/*
 * Runs small systems in a test app that holds a SystemTimings resource and checks what was
 * recorded about them. Every test registers its systems, inserts the resource, steps one or two
 * frames, then looks at the world. The recorded entries carry a system name, a run count, and wall
 * and CPU time, and the totals are compared against them.
 */
#include <engine/app/app.hpp>
#include <engine/app/system_timings.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::SystemTimings;
using engine::World;
using engine::testing::TestApp;

enum class Mode { Menu, Play };

void idle(World&) {}
void waits(World&) { std::this_thread::sleep_for(30ms); }
void stops_the_timing(World& w) { w.remove_resource<SystemTimings>(); }

TEST(SystemTimings, ListEachSystemOfEachScheduleWithItsRuns) {
  TestApp t;
  t.app().init_state(Mode::Menu);
  t.app().add_systems(engine::Update, engine::system<&idle>());
  // The same function is registered in three schedules, so two of them get names of their own to
  // tell the entries apart.
  t.app().add_systems(engine::OnEnter(Mode::Menu), engine::SystemConfigs(&idle).named("entered"));
  t.app().add_systems(engine::Last, engine::SystemConfigs(&idle).named("last"));
  t.insert_resource(SystemTimings{});
  t.step();
  t.step();
  // The state's OnEnter ran once, the others every frame; in the order of
  // their first run.
  std::vector<std::string> runs;
  // Entries whose name starts with "engine::" are skipped, so the expected list holds this test's
  // systems alone.
  for (const auto& e : t.world().res<SystemTimings>().entries())
    if (!e.system.starts_with("engine::")) runs.push_back(e.system + " x" + std::to_string(e.runs));
  EXPECT_THAT(runs,
              ::testing::ElementsAre("entered x1", ::testing::EndsWith("idle x2"), "last x2"));
}

// A sleep takes at least 30ms of wall time but next to no CPU time, so the 15ms bound separates
// the two clocks.
TEST(SystemTimings, CountWaitingAsWallTimeOnly) {
  TestApp t;
  t.app().add_systems(engine::Update, engine::system<&waits>());
  t.insert_resource(SystemTimings{});
  t.step();
  const auto& timings = t.world().res<SystemTimings>();
  ASSERT_EQ(timings.entries().size(), 1u);
  EXPECT_GE(timings.entries()[0].wall, 30ms);
  EXPECT_LT(timings.entries()[0].cpu, 15ms);
  EXPECT_EQ(timings.total_wall(), timings.entries()[0].wall);
}

TEST(SystemTimings, ClearingZeroesTheFiguresAndKeepsTheSystems) {
  TestApp t;
  t.app().add_systems(engine::Update, engine::system<&idle>());
  t.insert_resource(SystemTimings{});
  t.step();
  t.world().res_mut<SystemTimings>().bypass().clear();
  const auto& timings = t.world().res<SystemTimings>();
  ASSERT_EQ(timings.entries().size(), 1u);
  EXPECT_EQ(timings.entries()[0].runs, 0u);
  EXPECT_EQ(timings.total_wall(), engine::Nanos{0});
  EXPECT_EQ(timings.total_cpu(), engine::Nanos{0});
}

// The resource disappears while the system is being measured, and the second step runs the same
// system with nothing left to remove.
TEST(SystemTimings, ASystemMayRemoveThemWhileTheyMeasure) {
  TestApp t;
  t.app().add_systems(engine::Update, engine::system<&stops_the_timing>());
  t.insert_resource(SystemTimings{});
  t.step();
  t.step();
  EXPECT_FALSE(t.world().has_resource<SystemTimings>());
}

}  // namespace
