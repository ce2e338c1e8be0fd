// The frame loop's side of the sign-in and of the game token against a local
// HTTPS site: the login phase and game state they ask for, the error left for
// the sign-in form, and the secrets kept out of the log.
#include "network/login_systems.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <engine/state/state.hpp>
#include <engine/testing/run_system.hpp>
#include <engine/testing/wait.hpp>

#include "config.hpp"
#include "core/game_state.hpp"
#include "game_ui/login/state.hpp"
#include "network/systems.hpp"
#include "support/cert_file.hpp"
#include "support/https_server.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace std::chrono_literals;
using core::GameState;
using game_ui::login::LoginErrorText;
using game_ui::login::LoginPhase;
using game_ui::login::PendingLoginError;
using network::login::CharacterList;
using support::HttpReply;
using support::HttpRequest;
using support::HttpsTestServer;
using support::LogCapture;
namespace login = network::login;

// Title and message are compared together with what the systems leave in PendingLoginError, so a
// change to either part fails the tests.
const LoginErrorText kAuthFailed{"Failed to authenticate",
                                 "Failed to authenticate. Try again later or contact support."};
const LoginErrorText kTokenFailed{"Failed to connect",
                                  "Failed to connect. Try again later or contact support."};

// The web site's answers; the session token follows the e-mail address, so
// that two sign-ins can be told apart.
struct SiteScript {
  HttpReply characters =
      HttpReply::json(200, R"([{"id":7,"name":"Bo","level":120,"vocation":"Druid"}])");
  HttpReply token = HttpReply::json(200, R"({"auth_token":"game-SECRET"})");
  // When set, it is sent for every sign-in and the e-mail address no longer matters.
  std::optional<HttpReply> auth;  // instead of the session token answer
};

// Plays the web site and prepares worlds that talk to it. Tests declare it before their World, so
// the world, with any task still stored in it, is destroyed first and the server outlives it.
class Site {
 public:
  explicit Site(SiteScript script = {})
      : script_(std::move(script)), server_([this](const HttpRequest& r) { return answer(r); }) {}

  // A bare world aimed at this site, with the login screen's state requests.
  void prepare(engine::World& world) const {
    // The port is known only once the server runs, so the settings take the address from it here.
    config::ClientConfig settings;
    settings.site_url = server_.url();
    world.insert_resource(std::move(settings));
    world.insert_resource(PendingLoginError{});
    // Both start with nothing pending, so whatever a test later finds there was asked for by the
    // code under test.
    world.insert_resource(engine::NextState<LoginPhase>{});
    world.insert_resource(engine::NextState<GameState>{});
    // The observers run when a test triggers the event and start the request; the matching poll
    // system then has to be run to collect the result.
    world.add_observer<login::FetchCharacters>(login::on_fetch_characters);
    world.add_observer<login::GenerateLoginToken>(login::on_generate_game_token);
  }

  std::vector<HttpRequest> requests() const { return server_.requests(); }

 private:
  HttpReply answer(const HttpRequest& request) const {
    if (request.target == "/api/auth") {
      if (script_.auth) return *script_.auth;
      const bool second = request.body.find("second@") != std::string::npos;
      return HttpReply::json(200, second ? R"({"session_token":"sess-SECRET-2"})"
                                         : R"({"session_token":"sess-SECRET-1"})");
    }
    if (request.target == "/api/characters") return script_.characters;
    // Matches whatever character id stands in the path, as in "/api/characters/7/token"; the plain
    // list address was handled above.
    if (request.target.ends_with("/token")) return script_.token;
    return HttpReply::json(404, "{}");
  }

  // The server comes last because its callback reads the script: members are built in this order
  // and destroyed in reverse, so the script exists for as long as the server runs.
  SiteScript script_;
  support::ScopedCertFile trust_ = support::trust_test_ca();
  HttpsTestServer server_;
};

// Runs `poll` as the frame loop would until `Running` is gone.
template <class Running>
bool poll_until_done(engine::World& world, void (*poll)(engine::World&)) {
  // The poll system removes the resource when its task has finished, which is the signal to stop;
  // false means that the time ran out first. If the resource was not there to begin with, this
  // returns true without polling, so a test that cares must check that the task was started.
  return engine::testing::wait_until([&] {
    if (!world.has_resource<Running>()) return true;
    engine::testing::run_system_once(world, poll);
    return false;
  });
}

std::optional<LoginPhase> requested_phase(const engine::World& world) {
  // Reads the request itself: no transition runs in this bare world, so it stays pending. No value
  // means that no phase was asked for.
  return world.res<engine::NextState<LoginPhase>>().pending();
}
std::optional<GameState> requested_state(const engine::World& world) {
  return world.res<engine::NextState<GameState>>().pending();
}

// Relies on the test secrets containing the word SECRET; a secret without it would go unnoticed
// here.
void expect_no_secret(const LogCapture& logs) {
  const std::string all = logs.all();
  EXPECT_EQ(all.find("SECRET"), std::string::npos) << all;
}

TEST(SignInSystems, SuccessStoresTheCharactersAndShowsTheList) {
  // Started before the site and the world, so it captures from the first line on.
  LogCapture logs;
  Site site;
  engine::World world;
  site.prepare(world);

  world.trigger(login::FetchCharacters{"first@example.test", "pw-SECRET"});
  // Without this check the wait below would succeed at once if no task had been started.
  ASSERT_TRUE(world.has_resource<login::LoginTask>());
  ASSERT_TRUE(poll_until_done<login::LoginTask>(world, login::pool_login_task));

  ASSERT_TRUE(world.has_resource<CharacterList>());
  EXPECT_EQ(world.res<CharacterList>().characters.size(), 1u);
  EXPECT_EQ(world.res<CharacterList>().session_token, "sess-SECRET-1");
  EXPECT_EQ(requested_phase(world), LoginPhase::CharacterList);
  EXPECT_EQ(world.res<PendingLoginError>().error, std::nullopt);
  expect_no_secret(logs);
}

TEST(SignInSystems, EveryFailureLeavesOneErrorAndReturnsToTheForm) {
  struct Case {
    const char* name;
    SiteScript script;
  };
  // The two scripts fail at different steps, the first at the sign-in and the second at the list,
  // whose id -1 is not an unsigned number. Both must end in the same error and phase.
  SiteScript refused;
  refused.auth = HttpReply::json(401, R"({"error":"bad password"})");
  SiteScript bad_list;
  bad_list.characters =
      HttpReply::json(200, R"([{"id":-1,"name":"Bo","level":1,"vocation":"Druid"}])");
  const Case cases[] = {{"sign-in refused", refused}, {"character list unreadable", bad_list}};
  for (const Case& c : cases) {
    LogCapture logs;
    Site site(c.script);
    engine::World world;
    site.prepare(world);
    // Stands for the list of an earlier sign-in, to show that a failed one does not overwrite it.
    CharacterList earlier{{}, "sess-SECRET-earlier"};
    world.insert_resource(earlier);

    world.trigger(login::FetchCharacters{"first@example.test", "pw-SECRET"});
    ASSERT_TRUE(poll_until_done<login::LoginTask>(world, login::pool_login_task)) << c.name;

    EXPECT_EQ(world.res<PendingLoginError>().error, kAuthFailed) << c.name;
    EXPECT_EQ(requested_phase(world), LoginPhase::EnterGame) << c.name;
    EXPECT_EQ(world.res<CharacterList>().session_token, "sess-SECRET-earlier")
        << c.name << ": the earlier list stays";
    expect_no_secret(logs);
  }
}

TEST(SignInSystems, OnlyTheLatestSignInCounts) {
  Site site;
  engine::World world;
  site.prepare(world);

  world.trigger(login::FetchCharacters{"first@example.test", "pw"});
  // Nothing is polled between the two triggers, so the first task is still stored when the second
  // starts. The token tells which one won: a result ending in 1 would come from the sign-in that
  // was replaced.
  world.trigger(login::FetchCharacters{"second@example.test", "pw"});
  ASSERT_TRUE(poll_until_done<login::LoginTask>(world, login::pool_login_task));

  EXPECT_EQ(world.res<CharacterList>().session_token, "sess-SECRET-2");
}

TEST(GameTokenSystems, TokenIsStoredBeforeConnecting) {
  LogCapture logs;
  Site site;
  engine::World world;
  site.prepare(world);
  // The session token is what the request needs from the list. The list itself is empty, so
  // character 7 is asked for without being looked up in it.
  world.insert_resource(CharacterList{{}, "sess-SECRET-1"});

  world.trigger(login::GenerateLoginToken{7});
  ASSERT_TRUE(poll_until_done<login::GameTokenTask>(world, login::pool_generate_game_token));

  const auto requests = site.requests();
  // Exactly one request: the stored session token is used and no new sign-in takes place.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/api/characters/7/token");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer sess-SECRET-1");
  ASSERT_TRUE(world.has_resource<network::systems::LoginCredentials>());
  EXPECT_EQ(world.res<network::systems::LoginCredentials>().auth_token, "game-SECRET");
  EXPECT_EQ(requested_state(world), GameState::Connecting);
  EXPECT_EQ(requested_phase(world), std::nullopt) << "the login phase ends with the login screen";
  EXPECT_EQ(world.res<PendingLoginError>().error, std::nullopt);
  expect_no_secret(logs);
}

TEST(GameTokenSystems, FailureReturnsToTheFormNotTheList) {
  LogCapture logs;
  SiteScript script;
  // The status is 200 but the member is called token and not auth_token, so the answer cannot be
  // read and counts as a failure.
  script.token = HttpReply::json(200, R"({"token":"game-SECRET"})");
  Site site(script);
  engine::World world;
  site.prepare(world);
  world.insert_resource(CharacterList{{}, "sess-SECRET-1"});
  world.insert_resource(PendingLoginError{LoginErrorText{"older", "error"}});

  world.trigger(login::GenerateLoginToken{7});
  ASSERT_TRUE(poll_until_done<login::GameTokenTask>(world, login::pool_generate_game_token));

  EXPECT_EQ(world.res<PendingLoginError>().error, kTokenFailed) << "replacing the older error";
  EXPECT_EQ(requested_phase(world), LoginPhase::EnterGame);
  // Nothing may ask for Connecting here, since no credentials were stored to connect with.
  EXPECT_EQ(requested_state(world), std::nullopt);
  EXPECT_FALSE(world.has_resource<network::systems::LoginCredentials>());
  // The list stays in the world although the player is sent back to the form.
  EXPECT_TRUE(world.has_resource<CharacterList>());
  expect_no_secret(logs);
}

TEST(GameTokenSystems, NoRequestWithoutACharacterList) {
  Site site;
  engine::World world;
  site.prepare(world);

  world.trigger(login::GenerateLoginToken{7});

  // Checked right after the trigger, without polling: the observer itself decides that there is no
  // session token to send and starts no task.
  EXPECT_FALSE(world.has_resource<login::GameTokenTask>());
  EXPECT_TRUE(site.requests().empty());
}

}  // namespace
