#include "client_app.hpp"

#include <optional>

#include <gtest/gtest.h>

#include <engine/app/app.hpp>
#include <engine/time/frame_diagnostics.hpp>
#include <engine/state/state.hpp>

#include "headless_client.hpp"

namespace {

using core::GameState;

TEST(ClientApp, TheFirstFrameAlreadyLoadsAssets) {
  client_tests::HeadlessClient client;
  struct Seen {
    std::optional<GameState> startup;
    std::optional<GameState> first_update;
  };
  auto seen = std::make_shared<Seen>();
  client.t.app().add_systems(engine::Startup, [seen](engine::World& w) {
    seen->startup = engine::current_state<GameState>(w);
  });
  client.t.app().add_systems(engine::Update, [seen](engine::World& w) {
    if (!seen->first_update) seen->first_update = engine::current_state<GameState>(w);
  });

  client.t.step();

  EXPECT_EQ(seen->startup, GameState::LoadingAssets);
  EXPECT_EQ(seen->first_update, GameState::LoadingAssets);
  client.t.step_frames(3);
  EXPECT_EQ(engine::current_state<GameState>(client.world()), GameState::LoadingAssets)
      << "nothing leaves the first state on its own";
}

TEST(ClientApp, TheLogFileIsOpenBeforeTheFirstFrame) {
  client_tests::HeadlessClient client;
  EXPECT_TRUE(std::filesystem::exists(client.log_folder / "client.log"));
}

TEST(ClientApp, FrameTimesReachTheDiagnostic) {
  client_tests::HeadlessClient client;
  client.t.set_frame_length(engine::Nanos{20'000'000});
  client.t.step_frames(5);

  const auto& diagnostics = client.world().res<engine::FrameTimeDiagnostics>();
  EXPECT_EQ(diagnostics.history(), client_app::kFrameTimeHistory);
  ASSERT_TRUE(diagnostics.fps().has_value());
  EXPECT_NEAR(*diagnostics.fps(), 50.0, 1e-6);
}

TEST(ClientApp, EnteringTheLoginScreenIsLogged) {
  client_tests::HeadlessClient client;
  client.t.step();
  client.enter(GameState::LoginScreen);

  const auto log = test_files::read_file(client.log_folder / "client.log");
  EXPECT_NE(log.find("client_app: login screen reached"), std::string::npos) << log;
}

}  // namespace
