/*
 * Checks the assembled headless client: what is in place at its first frame, how loading gives way
 * to the login screen, and how its options come from the environment. Tests step the client by
 * hand, so they can look at the world between frames. Asset loads run in the background beside
 * those steps, so the test that needs them finished steps until the state changes instead of
 * counting frames.
 */
#include "client_app.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <engine/app/app.hpp>
#include <engine/state/state.hpp>
#include <engine/time/frame_diagnostics.hpp>

#include "core/asset_loading.hpp"
#include "headless_client.hpp"

#include "map/floors.hpp"

namespace {

using core::GameState;

TEST(ClientApp, TheFirstFrameAlreadyLoadsAssets) {
  client_tests::HeadlessClient client;
  struct Seen {
    std::optional<GameState> state;
    std::optional<core::assets::GameAssetsLoaded> loaded;
  };
  auto startup = std::make_shared<Seen>();
  auto first_update = std::make_shared<Seen>();
  // The record is shared between the test and the returned system, so the test can read it after
  // the step. Once a state is recorded, later runs leave it alone and the first look is kept.
  auto look = [](std::shared_ptr<Seen> seen) {
    return [seen](engine::World& w) {
      if (seen->state) return;
      seen->state = engine::current_state<GameState>(w);
      if (const auto* loaded = w.resource<core::assets::GameAssetsLoaded>()) seen->loaded = *loaded;
    };
  };
  // Both systems have to be added before the step below, since that step runs Startup.
  client.t.app().add_systems(engine::Startup, look(startup));
  client.t.app().add_systems(engine::Update, look(first_update));

  client.t.step();

  // At start-up the loads have begun and none has ended.
  EXPECT_EQ(startup->state, GameState::LoadingAssets);
  // An absent resource leaves this optional empty, which is told apart from a resource whose flags
  // are still false.
  ASSERT_TRUE(startup->loaded.has_value());
  EXPECT_FALSE(startup->loaded->items_loaded);
  EXPECT_FALSE(startup->loaded->sprites_loaded);
  // The loads run in the background and may already have ended by the first
  // Update (the fixed-step poller collects them); the state moves on only at
  // the next transition pass, so the first frame is still spent loading.
  EXPECT_EQ(first_update->state, GameState::LoadingAssets);
}

TEST(ClientApp, TheMapsFloorsExistFromTheFirstFrame) {
  client_tests::HeadlessClient client;
  client.t.step();
  EXPECT_TRUE(client.t.world().has_resource<map::floors::FloorEntities>());
}

TEST(ClientApp, LoadsTheAssetConfigurationsIntoTheLoginScreen) {
  client_tests::HeadlessClient client;
  // Waiting for any state other than loading ends the wait on a wrong successor too, and the next
  // check then shows which state it was.
  EXPECT_TRUE(engine::testing::step_until(client.t, [&] {
    return engine::current_state<GameState>(client.world()) != GameState::LoadingAssets;
  }));
  EXPECT_EQ(engine::current_state<GameState>(client.world()), GameState::LoginScreen);
  EXPECT_FALSE(client.world().has_resource<core::assets::GameAssetsLoaded>());
  // The client is still alive here, so the line must already have reached the file and not wait
  // for shutdown.
  const auto log = support::read_file(client.log_folder / "client.log");
  EXPECT_NE(log.find("client_app: login screen reached"), std::string::npos) << log;
}

TEST(ClientApp, TheLogFileIsOpenBeforeTheFirstFrame) {
  // No step is made: constructing the client is enough to create the file.
  client_tests::HeadlessClient client;
  EXPECT_TRUE(std::filesystem::exists(client.log_folder / "client.log"));
}

TEST(ClientApp, FrameTimesReachTheDiagnostic) {
  client_tests::HeadlessClient client;
  // The frame length is set, not measured, so the result doesn't depend on the machine: 20,000,000
  // ns is 0.02 s, and 1 / 0.02 gives 50 frames a second.
  client.t.set_frame_length(engine::Nanos{20'000'000});
  client.t.step_frames(5);

  const auto& diagnostics = client.world().res<engine::FrameTimeDiagnostics>();
  EXPECT_EQ(diagnostics.history(), client_app::kFrameTimeHistory);
  ASSERT_TRUE(diagnostics.fps().has_value());
  EXPECT_NEAR(*diagnostics.fps(), 50.0, 1e-6);
}

TEST(ClientApp, TheEnvironmentNamesTheFileOfThePeriodicScreenshot) {
  struct Case {
    const char* value;  // nullptr: the variable is not set
    std::optional<std::filesystem::path> expected;
  };
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"/tmp/shots/window.png", std::filesystem::path("/tmp/shots/window.png")},
  };
  for (const Case& c : cases) {
    if (c.value) {
      ::setenv(client_app::kScreenshotEnvVar, c.value, 1);
    } else {
      ::unsetenv(client_app::kScreenshotEnvVar);
    }
    // The variable is removed right after this read, so its value can't reach a later test in the
    // same process. An empty value gives no path, just like an unset variable.
    const client_app::ClientOptions options = client_app::options_from_environment();
    ::unsetenv(client_app::kScreenshotEnvVar);
    EXPECT_EQ(options.periodic_screenshot, c.expected) << (c.value ? c.value : "(unset)");
    EXPECT_TRUE(options.windowed);
    EXPECT_FALSE(options.log_folder.has_value());
  }
}

}  // namespace
