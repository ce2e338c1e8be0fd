// The test kit itself: gestures arrive in the frames they claim to span, and
// the waits report a condition that never comes true instead of hanging.
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/tasks/task_pool.hpp>
#include <engine/testing/input.hpp>
#include <engine/testing/run_system.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>
#include <engine/window/plugin.hpp>

namespace {

using namespace std::chrono_literals;
using engine::KeyCode;
using engine::MouseButton;
using engine::testing::TestApp;
using ::testing::ElementsAre;

// Logs what each frame's input state holds, as "x,y L+ L- A+ A-" (pointer,
// then buttons and keys just pressed (+) or released (-)).
struct InputApp {
  TestApp t;
  std::vector<std::string> frames;

  InputApp() {
    t.app().add_plugins(engine::InputPlugin{});
    t.app().add_systems(engine::Update, [this](engine::World& w) {
      const auto& input = w.res<engine::InputState>();
      std::string line = input.cursor.position ? fmt::format("{},{}", input.cursor.position->x,
                                                             input.cursor.position->y)
                                               : "out";
      if (input.mouse_buttons.just_pressed(MouseButton::Left)) line += " L+";
      if (input.mouse_buttons.just_released(MouseButton::Left)) line += " L-";
      if (input.mouse_buttons.just_pressed(MouseButton::Right)) line += " R+";
      if (input.mouse_buttons.just_released(MouseButton::Right)) line += " R-";
      for (auto [key, name] :
           {std::pair{KeyCode::ControlLeft, "Ctrl"}, std::pair{KeyCode::KeyA, "A"}}) {
        if (input.keys.just_pressed(key)) line += fmt::format(" {}+", name);
        if (input.keys.just_released(key)) line += fmt::format(" {}-", name);
      }
      frames.push_back(line);
    });
  }
};

TEST(TestKitInput, GesturesSpanTheFramesTheySay) {
  InputApp a;
  engine::testing::hover_at(a.t, 10, 20);
  engine::testing::click_here(a.t, MouseButton::Right);
  engine::testing::click_at(a.t, 30, 40);
  engine::testing::tap_keys(a.t, {KeyCode::ControlLeft, KeyCode::KeyA});
  engine::testing::pointer_leaves(a.t.world());
  a.t.step();
  EXPECT_THAT(a.frames, ElementsAre("10,20", "10,20 R+ R-", "30,40", "30,40 L+ L-",
                                    "30,40 Ctrl+ A+", "30,40 Ctrl- A-", "out"));
}

TEST(TestKitWait, StepUntilRunsFramesUntilTheConditionHolds) {
  TestApp t;
  int frames = 0;
  t.app().add_systems(engine::Update, [&frames](engine::World&) { ++frames; });
  EXPECT_TRUE(engine::testing::step_until(t, [&] { return frames == 3; }));
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(engine::testing::step_until(t, [] { return true; }));
  EXPECT_EQ(frames, 3) << "no frame once the condition holds";
}

TEST(TestKitWait, AConditionThatNeverHoldsFailsAtTheLimit) {
  TestApp t;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(engine::testing::step_until(
      t, [] { return false; }, 20ms));
  EXPECT_FALSE(engine::testing::wait_until([] { return false; }, 20ms));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST(TestKitWait, WaitsOutWorkOnTheIoPool) {
  std::atomic<bool> done{false};
  engine::IoTaskPool::get()
      .spawn([&done] {
        // Long enough that a check right after the spawn would miss it.
        const auto until = std::chrono::steady_clock::now() + 20ms;
        while (std::chrono::steady_clock::now() < until) {}
        done = true;
      })
      .detach();
  ASSERT_TRUE(engine::testing::wait_for_io_idle());
  EXPECT_TRUE(done.load());
}

// A system that spawns through commands in its first run and counts, in each
// later run, the entities it sees as added since its previous run.
struct Marked {};
struct SpawnsThenCounts {
  std::vector<std::size_t>* seen;
  void operator()(engine::World& w) {
    if (w.query<engine::Entity>(engine::With<Marked>{}).entities().empty()) {
      w.commands().spawn(Marked{});
      return;
    }
    seen->push_back(w.query<engine::Entity>(engine::Added<Marked>{}).entities().size());
  }
};

TEST(TestKitRunSystem, SeesWhatItsCommandsDidAsTheScheduleDoes) {
  // Its commands' changes are newer than its run, so its next run sees them
  // as added, once.
  std::vector<std::size_t> scheduled;
  TestApp t;
  t.app().add_systems(engine::Update, SpawnsThenCounts{&scheduled});
  for (int i = 0; i < 3; ++i) t.step();

  std::vector<std::size_t> alone;
  engine::World world;
  engine::Tick last{0};
  for (int i = 0; i < 3; ++i)
    last = engine::testing::run_system(world, last, SpawnsThenCounts{&alone});

  EXPECT_THAT(scheduled, ElementsAre(1u, 0u));
  EXPECT_EQ(alone, scheduled);
}

}  // namespace
