// The end of a game session by logout, on the whole client against a local
// game server that never answers the logout: when the request's time is up
// the client closes the link itself, and the session ends as the logout it
// is, back at the character list, with no lost-connection dialog.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/state/state.hpp>
#include <engine/testing/wait.hpp>

#include "config.hpp"
#include "core/game_state.hpp"
#include "core/session.hpp"
#include "game_server.hpp"
#include "game_ui/disconnect.hpp"
#include "game_ui/login/state.hpp"
#include "network/systems.hpp"
#include "src/headless_client.hpp"
#include "support/log_capture.hpp"
#include "support/test_pki.hpp"

namespace {

using namespace std::chrono_literals;
using namespace game_server;
using core::GameState;
namespace client = network::messages::client;
namespace systems = network::systems;

TEST(Logout, AServerThatIgnoresItStillEndsTheSessionAsALogout) {
  support::LogCapture logs;
  std::atomic<bool> closed{false};
  GameServer server([&](ServerSide& side, GameServer& self) {
    self.take(side);
    auto hero = wire::hero_description("me");
    hero.outfit = 1;  // one the demo assets have
    side.send(wire::describe_player(hero));
    self.take_until_closed(side);
    closed = true;
  });

  client_tests::HeadlessClient c;
  auto& settings = c.world().res_mut<config::ClientConfig>().edit();
  settings.server_address = server.address();
  settings.extra_ca = support::TestPki::instance().ca_file();
  c.world().insert_resource(systems::LoginCredentials{"token"});
  c.world().insert_resource(core::session::ActiveCharacter{7});
  ASSERT_TRUE(engine::testing::step_until(
      c.t, [&] { return engine::current_state<GameState>(c.world()) == GameState::LoginScreen; }));
  c.enter(GameState::Connecting);
  ASSERT_TRUE(engine::testing::step_until(c.t, [&] {
    return engine::current_state<GameState>(c.world()) == GameState::InGame;
  })) << logs.all();

  c.world().trigger(systems::RequestLogout{});
  bool dialog = false;
  const bool back = engine::testing::step_until(c.t, [&] {
    dialog = dialog || !c.single<game_ui::disconnect::DisconnectedModal>().is_null();
    return engine::current_state<game_ui::login::LoginPhase>(c.world()) ==
           game_ui::login::LoginPhase::CharacterList;
  });
  ASSERT_TRUE(back) << logs.all();

  EXPECT_FALSE(dialog);
  EXPECT_EQ(logs.texts("game_ui::login", spdlog::level::info),
            std::vector<std::string>{"session ended: Logout"});
  EXPECT_TRUE(eventually([&] { return closed.load(); })) << "the client closes the link";
  const auto frames = server.frames();
  EXPECT_NE(std::find(frames.begin(), frames.end(), body_of(client::Logout{})), frames.end());
}

}  // namespace
