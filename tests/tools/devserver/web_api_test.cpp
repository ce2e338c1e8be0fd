// The web site against the client's own web API code: sign-in with the
// character list, the game token and the version check, over real HTTP on
// the loopback interface; and the answers to requests the client never
// makes but a careless or hostile one could.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "network/https.hpp"
#include "network/login.hpp"
#include "network/version.hpp"
#include "running_server.hpp"
#include "support/log_capture.hpp"

namespace {

using devserver_test::kEmail;
using devserver_test::kPassword;
using devserver_test::RunningServer;
using devserver_test::ServerSetup;
using network::login::CharacterSummary;
using network::login::LoginError;
using network::version::VersionCheck;

// Goes through the client's own sign-in in the order it needs: the credentials buy a session token
// and the character list, and the session token with a character's id then buys a game token.
TEST(WebApi, SignsInListsTheCharactersAndIssuesAGameToken) {
  RunningServer site;
  const auto list = network::login::auth_and_get_characters(site.site_url(), kEmail, kPassword);
  ASSERT_TRUE(list.has_value());
  // The vectors are compared whole, so the order of the characters counts as well as their id,
  // name, level and vocation.
  const std::vector<CharacterSummary> expected{{1, "Aldric", 8, "Knight"},
                                               {2, "Mirela", 12, "Sorcerer"}};
  EXPECT_EQ(list->characters, expected);
  EXPECT_EQ(list->session_token.size(), 64u);

  const auto token = network::login::fetch_game_token(site.site_url(), list->session_token, 2);
  ASSERT_TRUE(token.has_value());
  EXPECT_EQ(token->size(), 64u);
  // Both tokens are 64 characters long, so their length cannot tell them apart; a site that handed
  // the session token back as the game token would pass without this check.
  EXPECT_NE(*token, list->session_token);
  // A slash at the end of the site's address changes nothing.
  EXPECT_TRUE(
      network::login::fetch_game_token(site.site_url() + "/", list->session_token, 1).has_value());
}

// Two different causes stand behind each refusal: a wrong password and an unknown address both end
// in Authentication, an unknown session and a character outside the list both end in GameToken.
TEST(WebApi, RefusesWrongCredentialsAndForeignTokens) {
  RunningServer site;
  support::LogCapture quiet;
  EXPECT_EQ(network::login::auth_and_get_characters(site.site_url(), kEmail, "wrong").error(),
            LoginError::Authentication);
  EXPECT_EQ(
      network::login::auth_and_get_characters(site.site_url(), "other@velmoran.test", kPassword)
          .error(),
      LoginError::Authentication);
  const auto list = network::login::auth_and_get_characters(site.site_url(), kEmail, kPassword);
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(network::login::fetch_game_token(site.site_url(), "not-a-session", 1).error(),
            LoginError::GameToken);
  // The session is a good one here; only the id is wrong, since the account's list holds the
  // characters 1 and 2.
  EXPECT_EQ(network::login::fetch_game_token(site.site_url(), list->session_token, 3).error(),
            LoginError::GameToken);
}

TEST(WebApi, AnswersTheVersionAndCanCallEveryClientOutdated) {
  RunningServer current;
  EXPECT_EQ(network::version::fetch(current.site_url()).kind, VersionCheck::Kind::Current);
  RunningServer outdated(ServerSetup{.outdated = true, .script = ""});
  // The expected download address is built from the address of the server under test, so the check
  // holds wherever that server listens.
  EXPECT_EQ(network::version::fetch(outdated.site_url()),
            VersionCheck::outdated("0.3.0", outdated.site_url() + "/download"));
}

// Sends plain requests instead of calling the login functions, because those reduce a refusal to a
// LoginError and would hide the status and the error text compared here.
TEST(WebApi, AnswersEveryOtherRequestWithItsStatusAndAnError) {
  RunningServer site;
  network::https::Client client;
  // Headers and body are taken by value and moved into the request, so the constant table of cases
  // below is copied from and stays whole.
  auto send = [&](network::https::Method method, std::string path,
                  std::vector<network::https::Header> headers, std::optional<std::string> body) {
    return client.send({method, site.site_url() + path, std::move(headers), std::move(body)});
  };
  // A real sign-in comes first: the cases about characters need a valid bearer token to get past
  // the 401 and reach the 404 or 405 they are about.
  const auto session = send(network::https::Method::Post, "/api/auth", {},
                            nlohmann::json{{"email", kEmail}, {"password", kPassword}}.dump());
  ASSERT_TRUE(session.has_value());
  const std::string bearer =
      "Bearer " + nlohmann::json::parse(*session->body)["session_token"].get<std::string>();

  using enum network::https::Method;
  struct Case {
    std::string name;
    network::https::Method method;
    std::string path;
    std::vector<network::https::Header> headers;
    // No value means a request without a body, which is not the same as an empty string.
    std::optional<std::string> body;
    long status;
    std::string error;
  };
  // The two kinds of 404 differ. Id 3 is a proper number but not one of this account's characters,
  // so the answer is "no such character". The word "one" and 4294967296, which is 2 to the 32nd
  // and one more than 32 bits hold, are no ids at all, so the answer is "not found".
  const std::vector<Case> cases{
      {"wrong password",
       Post,
       "/api/auth",
       {},
       R"({"email":"demo@velmoran.test","password":"x"})",
       401,
       "wrong e-mail address or password"},
      {"sign-in that is not JSON",
       Post,
       "/api/auth",
       {},
       "email=demo",
       400,
       "expected a JSON object with the strings email and password"},
      {"sign-in with a number for a password",
       Post,
       "/api/auth",
       {},
       R"({"email":"demo@velmoran.test","password":1})",
       400,
       "expected a JSON object with the strings email and password"},
      {"sign-in with GET", Get, "/api/auth", {}, {}, 405, "method not allowed"},
      {"characters without a token",
       Get,
       "/api/characters",
       {},
       {},
       401,
       "missing or unknown session token"},
      {"characters with an unknown token",
       Get,
       "/api/characters",
       {{"authorization", "Bearer nope"}},
       {},
       401,
       "missing or unknown session token"},
      {"characters with another scheme",
       Get,
       "/api/characters",
       {{"authorization", "Basic abc"}},
       {},
       401,
       "missing or unknown session token"},
      {"token of another account's character",
       Post,
       "/api/characters/3/token",
       {{"authorization", bearer}},
       {},
       404,
       "no such character"},
      {"token for an id that is no number",
       Post,
       "/api/characters/one/token",
       {{"authorization", bearer}},
       {},
       404,
       "not found"},
      {"token for an id past 32 bits",
       Post,
       "/api/characters/4294967296/token",
       {{"authorization", bearer}},
       {},
       404,
       "not found"},
      {"token with GET",
       Get,
       "/api/characters/1/token",
       {{"authorization", bearer}},
       {},
       405,
       "method not allowed"},
      {"unknown path", Get, "/api/nothing", {}, {}, 404, "not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = send(c.method, c.path, c.headers, c.body);
    // A refusal is still an answer: the client returns a value for 401, 404 and 405 too, and its
    // error is left for requests that got no response.
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(answer->status, c.status);
    ASSERT_TRUE(answer->body.has_value());
    // The whole object is compared, so a body with a further member beside "error" fails as well.
    EXPECT_EQ(nlohmann::json::parse(*answer->body), (nlohmann::json{{"error", c.error}}));
  }
  // The bearer scheme is case-insensitive; the session still works after the refusals.
  const auto list =
      send(Get, "/api/characters", {{"authorization", "bEaReR" + bearer.substr(6)}}, {});
  // Cutting six characters off the bearer string removes the word "Bearer" and keeps the space and
  // the token, so only the spelling of the scheme differs from the header used above.
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->status, 200);
}

}  // namespace
