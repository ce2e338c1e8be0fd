// The network plugin in a headless app, against a local web site and game
// server: the whole road from the start-up version check through sign-in,
// game token, connection and logout to the end of the session, and the
// clean-up of a login error in each state.
#include "network/plugin.hpp"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>

#include "config.hpp"
#include "core/game_state.hpp"
#include "game_server.hpp"
#include "game_ui/login/state.hpp"
#include "network/events.hpp"
#include "network/login_systems.hpp"
#include "network/systems.hpp"
#include "network/version_systems.hpp"
#include "support/cert_file.hpp"
#include "support/https_server.hpp"
#include "support/log_capture.hpp"
#include "support/test_pki.hpp"

namespace {

using namespace std::chrono_literals;
using namespace game_server;
using core::GameState;
using game_ui::login::LoginPhase;
using support::HttpReply;
using support::HttpRequest;
namespace client = network::messages::client;
namespace events = network::events;
namespace systems = network::systems;

// Plays the web site's part of the sign-in, with one fixed reply for each target and 404 for the
// rest. The session token and the game token both contain SECRET, a mark the sign-in test later
// looks for in the log.
support::HttpsTestServer make_site() {
  return support::HttpsTestServer([](const HttpRequest& r) {
    if (r.target == "/api/client-version")
      return HttpReply::json(200, R"({"version":"0.2.0","download_url":""})");
    if (r.target == "/api/auth") return HttpReply::json(200, R"({"session_token":"sess-SECRET"})");
    if (r.target == "/api/characters")
      return HttpReply::json(200, R"([{"id":7,"name":"Bo","level":120,"vocation":"Druid"}])");
    if (r.target == "/api/characters/7/token")
      return HttpReply::json(200, R"({"auth_token":"game-SECRET"})");
    return HttpReply::json(404, "{}");
  });
}

// Gives an empty optional when the state does not exist, as can happen to LoginPhase, which lives
// only under LoginScreen. An empty optional compares unequal to a phase, so step_until conditions
// can compare without checking first.
template <class S>
std::optional<S> state(engine::testing::TestApp& app) {
  return engine::current_state<S>(app.world());
}

TEST(NetworkPlugin, CarriesAPlayerFromSignInThroughAGameSessionAndBack) {
  // Declared first and therefore destroyed last, so the capture is still in place while the app,
  // the server and the site shut down.
  support::LogCapture logs;
  const auto trust = support::trust_test_ca();
  auto site = make_site();
  // The server takes the login frame before it describes the player, then keeps reading until the
  // client closes. A SpawnPlayer event in the app therefore means that the login frame has already
  // arrived.
  GameServer server([](ServerSide& side, GameServer& self) {
    self.take(side);
    side.send(describe_player("Bo"));
    self.take_until_closed(side);
  });

  engine::testing::TestApp app;
  app.app().init_state(GameState::LoginScreen);
  app.app().add_sub_state<LoginPhase>(GameState::LoginScreen);
  // Inserted before the plugin, because the plugin keeps a configuration it finds and otherwise
  // copies the client's own. The addresses are those of the local servers, and extra_ca lets the
  // client accept their test certificates.
  app.insert_resource(config::ClientConfig{.server_address = server.address(),
                                           .site_url = site.url(),
                                           .extra_ca = support::TestPki::instance().ca_file()});
  app.app().add_plugin<network::NetworkPlugin>();
  std::vector<std::string> spawned;
  app.app().add_observer<events::SpawnPlayer>(
      [&](engine::World&, engine::On<events::SpawnPlayer>& e) { spawned.push_back(e->name); });

  using network::version::VersionCheck;
  ASSERT_TRUE(step_until(
      app, [&] { return app.world().res<VersionCheck>().kind == VersionCheck::Kind::Current; }));

  // Each step triggers one request and then steps the app until the state it leads to shows up,
  // since the replies arrive over real sockets some frames later. The password carries the SECRET
  // mark too.
  app.world().trigger(network::login::FetchCharacters{"bo@example.test", "pw-SECRET"});
  ASSERT_TRUE(step_until(app, [&] { return state<LoginPhase>(app) == LoginPhase::CharacterList; }));

  // Id 7 is the character in the site's list, and the only one whose token target has a reply.
  app.world().trigger(network::login::GenerateLoginToken{7});
  ASSERT_TRUE(step_until(app, [&] { return state<GameState>(app) == GameState::Connecting; }));
  EXPECT_TRUE(app.world().has_resource<systems::ConnectionState>())
      << "entering Connecting connects";

  ASSERT_TRUE(step_until(app, [&] { return !spawned.empty(); }));
  EXPECT_EQ(server.frames().at(0), body_of(client::Login{"game-SECRET"}));
  // The test makes this change of state itself, standing in for the game, and the step after it
  // applies the change.
  engine::set_next_state(app.world(), GameState::InGame);
  app.step();

  app.world().trigger(systems::RequestLogout{});
  // 1900 ms is still inside the 2 s for which a logout request is remembered; the 150 ms that
  // follow bring it to 2050 ms, just past the end.
  app.step_for(1900ms);
  EXPECT_TRUE(app.world().has_resource<systems::LogoutRequested>());
  app.step_for(150ms);
  EXPECT_FALSE(app.world().has_resource<systems::LogoutRequested>())
      << "remembered for 2 s of frame time";
  // The server thread reads in its own time, so the count is polled. The two frames are the login
  // and the logout.
  ASSERT_TRUE(eventually([&] { return server.frames().size() == 2; }));
  EXPECT_EQ(server.frames()[1], body_of(client::Logout{}));

  app.world().trigger(systems::RequestLogout{});
  engine::set_next_state(app.world(), GameState::LoginScreen);
  app.step();
  EXPECT_FALSE(app.world().has_resource<systems::ConnectionState>());
  EXPECT_FALSE(app.world().has_resource<systems::LoginCredentials>());
  EXPECT_FALSE(app.world().has_resource<systems::LogoutRequested>())
      << "leaving the game forgets the request";
  EXPECT_TRUE(app.world().has_resource<network::login::CharacterList>())
      << "the character list is shown again";
  // The connection's loop ends outside the frame, so its closing line may come a little after the
  // step. It has to be the last info line of that target.
  EXPECT_TRUE(eventually([&] {
    const auto info = logs.texts("network::systems", spdlog::level::info);
    return !info.empty() && info.back() == "loop ended";
  }));
  // One search covers the password, the session token and the game token, at every level and
  // target captured.
  EXPECT_EQ(logs.all().find("SECRET"), std::string::npos) << logs.all();
}

TEST(NetworkPlugin, KeepsAConfigurationGivenBeforeItElseCopiesTheClients) {
  config::ClientConfig given;
  given.server_address = "127.0.0.1:1";
  given.site_url = "http://127.0.0.1:1";
  for (const bool inserted : {true, false}) {
    engine::testing::TestApp app;
    if (inserted) app.insert_resource(given);
    app.app().add_plugin<network::NetworkPlugin>();
    // The app is never stepped: the configuration must be settled as soon as add_plugin returns.
    EXPECT_EQ(app.world().res<config::ClientConfig>(), inserted ? given : *config::CONFIG)
        << inserted;
  }
}

TEST(NetworkPlugin, LoginErrorEndsTheConnectionOnlyWhileConnecting) {
  const struct {
    GameState state;
    bool connection_left;
  } cases[] = {
      {GameState::Connecting, false}, {GameState::InGame, true}, {GameState::LoginScreen, true}};
  for (const auto& c : cases) {
    engine::testing::TestApp app;
    app.app().init_state(c.state);
    app.app().add_plugin<network::NetworkPlugin>();
    // The far ends, out_rx and in_tx, stay in scope until the checks are done, so the connection
    // cannot disappear because its other side closed.
    auto [out_tx, out_rx] = engine::channel<network::messages::ClientMessage>(5);
    auto [in_tx, in_rx] = engine::channel<network::messages::ServerMessage>(5);
    app.insert_resource(
        systems::ConnectionState{.outgoing = std::move(out_tx), .incoming = std::move(in_rx)});

    // No step follows, so a removal has to happen within the trigger itself.
    app.world().trigger(events::LoginError{});

    EXPECT_EQ(app.world().has_resource<systems::ConnectionState>(), c.connection_left)
        << fmt::to_string(c.state);
  }
}

}  // namespace
