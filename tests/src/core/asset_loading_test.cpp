/*
 * Drives the loading flow by hand against a temporary folder and a bare world, with no app or
 * schedule behind it. Tasks are put into the world, fixed steps then run the pollers until a
 * condition holds, and the resources left behind are compared with the fixtures. The order in
 * which files arrive is forced with a gate that holds one task back. Failures end the process, so
 * those cases run as death tests that match the exit code and the message.
 */
#include "core/asset_loading.hpp"

#include <algorithm>
#include <future>
#include <thread>

#include <gtest/gtest.h>
#include <engine/assets/server.hpp>
#include <engine/ecs/world.hpp>
#include <engine/state/state.hpp>
#include <engine/tasks/task_pool.hpp>
#include <engine/testing/wait.hpp>

#include "core/game_state.hpp"
#include "src/core/config_folder.hpp"
#include "support/log_capture.hpp"

namespace {

using core::GameState;
using core::assets::GameAssetsLoaded;
using core::assets::LoadTasks;

// The three configuration files in a folder of their own, and a world as it
// stands at start-up.
struct LoadFlow : testing::Test {
  core_tests::ConfigFolder folder;
  engine::World world;

  LoadFlow() {
    world.insert_resource(engine::assets::AssetServer(folder.assets()));
    world.insert_resource(GameAssetsLoaded{});
    world.insert_resource(engine::State<GameState>(GameState::LoadingAssets));
    world.insert_resource(engine::NextState<GameState>{});
  }

  std::filesystem::path configs() const { return folder.configs(); }

  std::optional<GameState> requested() const {
    return world.res<engine::NextState<GameState>>().pending();
  }

  // One fixed step: each poller runs while the resource it consumes exists.
  void fixed_step() {
    if (world.has_resource<LoadTasks>()) {
      // The flush sits between the two pollers so that what the first leaves pending is applied
      // before the second looks at the world, within the same step.
      core::assets::pool_load_task(world);
      world.flush();
    }
    if (world.has_resource<GameAssetsLoaded>()) {
      core::assets::pool_all_assets_loaded(world);
      world.flush();
    }
  }

  // Fixed steps until `done`.
  template <class F>
  void step_until(F done) {
    // The condition is tested before each step, so no further step runs once it holds. ASSERT_TRUE
    // leaves only this helper: after a time-out the calling test goes on to its own expectations.
    ASSERT_TRUE(engine::testing::wait_until([&] {
      if (done()) return true;
      fixed_step();
      return false;
    })) << "loading did not get there";
  }
};

TEST_F(LoadFlow, ReadsTheThreeFilesInTheBackgroundThenAsksForTheLoginScreen) {
  support::LogCapture log;
  // start_load_tasks is given no folder, so the guard must be in place before the call. The death
  // tests pass the folder to spawn_load_tasks instead.
  core_tests::WorkingDirectory cwd(folder.dir.path());
  core::assets::start_load_tasks(world);
  step_until([&] { return requested().has_value(); });

  EXPECT_EQ(requested(), GameState::LoginScreen);
  // Nothing in this fixture applies NextState, so the current state has to stay as it was.
  EXPECT_EQ(world.res<engine::State<GameState>>().get(), GameState::LoadingAssets)
      << "only requested";
  // With both resources gone, fixed_step calls neither poller any more.
  EXPECT_FALSE(world.has_resource<GameAssetsLoaded>());
  EXPECT_FALSE(world.has_resource<LoadTasks>());

  const auto& appearances = world.res<core::sprite::Appearances>();
  EXPECT_EQ(appearances.items.size(), 3U);
  EXPECT_EQ(appearances.outfits.size(), 1U);
  EXPECT_EQ(appearances.effects.size(), 1U);
  EXPECT_EQ(appearances.sheets.size(), 3U);
  EXPECT_EQ(world.res<core::items::ItemConfigs>().configs.size(), 3U);
  // The model loads its sheets through the app's own asset server.
  auto server = world.res<engine::assets::AssetServer>();
  // This compares handles, not pixels: the copied server must return the handle the model already
  // holds for the same path.
  EXPECT_EQ(appearances.get_sheet("ground").texture(),
            server.load<engine::assets::Image>("sheets/ground.png"));

  const auto lines = log.texts("core::assets", spdlog::level::info);
  EXPECT_EQ(std::ranges::count(lines, "Sprites loaded"), 1);
  EXPECT_EQ(std::ranges::count(lines, "Items loaded"), 1);
  // The number of polls depends on how quickly the background tasks finish, so only a lower bound
  // can be checked.
  EXPECT_GE(std::ranges::count(lines, "pooling load tasks"), 1);
}

TEST_F(LoadFlow, ItemsArrivingFirstWaitForTheSpriteModel) {
  std::promise<void> gate;
  // A shared future can be copied, which lets the sprite task hold its own copy and block on it
  // until the test sets the promise.
  auto opened = gate.get_future().share();
  auto& pool = engine::IoTaskPool::get();
  world.insert_resource(LoadTasks{
      pool.spawn([opened, path = configs() / "sprite.json"] {
        opened.wait();
        return core::assets::read_sprites(path);
      }),
      pool.spawn([path = configs() / "sheets.json"] { return core::assets::read_sheets(path); }),
      pool.spawn([path = configs() / "items.json"] { return core::assets::read_items(path); }),
  });

  step_until([&] { return world.has_resource<core::items::ItemConfigs>(); });
  // The gate is still closed during these extra steps, so the sprites cannot arrive and the checks
  // below do not depend on timing.
  for (int i = 0; i < 5; ++i) fixed_step();
  EXPECT_TRUE(world.res<GameAssetsLoaded>().items_loaded);
  EXPECT_FALSE(world.res<GameAssetsLoaded>().sprites_loaded);
  EXPECT_FALSE(world.has_resource<core::sprite::Appearances>());
  EXPECT_FALSE(requested());

  gate.set_value();
  step_until([&] { return requested().has_value(); });
  EXPECT_TRUE(world.has_resource<core::sprite::Appearances>());
}

using LoadFlowDeathTest = LoadFlow;

TEST_F(LoadFlowDeathTest, UnusableFilesStopTheProgramWithTheirMessage) {
  // The threadsafe style runs the test binary again for each death test instead of only forking,
  // which matters here because pool threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* file;
    std::optional<std::string> content;  // nothing: the file is missing
    const char* message;
  };
  // Bytes that are not UTF-8 count as an unreadable file, and so does a bad item entry: [{"id":
  // 1}] is valid JSON but lacks the flags. Broken JSON and a wrong overall shape have messages of
  // their own.
  const Case cases[] = {
      {"sprite.json", std::nullopt, "Could not read sprites file"},
      {"sheets.json", std::nullopt, "Could not read sheets file"},
      {"items.json", std::nullopt, "Could not read items file"},
      {"sprite.json", "\xff\xfe{}", "Could not read sprites file"},
      {"items.json", R"([{"id": 1}])", "Could not read items file"},
      {"items.json", "[", "invalid JSON in items.json"},
      {"sheets.json", "{}", "malformed sheets.json"},
      {"sprite.json", R"({"items": []})", "malformed sprite.json"},
  };
  for (const auto& c : cases) {
    // Undoes the previous case, so that only one file is bad at a time.
    folder.restore();
    if (c.content) {
      support::write_file(configs() / c.file, *c.content);
    } else {
      std::filesystem::remove(configs() / c.file);
    }
    EXPECT_EXIT(
        {
          world.insert_resource(core::assets::spawn_load_tasks(folder.dir.path()));
          // Steps until the failure ends the process; a time-out ends it cleanly,
          // which fails the expectation.
          (void)engine::testing::wait_until([&] {
            fixed_step();
            return false;
          });
        },
        testing::ExitedWithCode(EXIT_FAILURE), c.message)
        << c.file;
  }
}

TEST_F(LoadFlowDeathTest, AFinishedTaskWithoutAResultIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Results taken before the poller gets them: nothing is left to collect.
  auto drained = [&](bool sprites) {
    auto tasks = core::assets::spawn_load_tasks(folder.dir.path());
    // Waiting for all three tasks first means that poll() below surely takes a result, and that a
    // single fixed step is enough to reach the failure.
    EXPECT_TRUE(engine::testing::wait_until([&] {
      return tasks.sprites.is_finished() && tasks.sheets.is_finished() && tasks.items.is_finished();
    }));
    if (sprites) {
      (void)tasks.sprites.poll();
    } else {
      (void)tasks.items.poll();
    }
    world.insert_resource(std::move(tasks));
    fixed_step();
  };
  EXPECT_EXIT(drained(true), testing::ExitedWithCode(EXIT_FAILURE), "Failed to load sprites");
  EXPECT_EXIT(drained(false), testing::ExitedWithCode(EXIT_FAILURE), "Failed to load map");
}

}  // namespace
