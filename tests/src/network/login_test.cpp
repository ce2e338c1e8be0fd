/*
 * Checks the sign-in, the character list and the game token against a local HTTPS site, along with
 * the log lines they write. A sign-in posts the credentials, takes the session token from the
 * answer and sends it as a bearer token to fetch the characters; a second call trades that token
 * and a character id for the game token. Tests that need a site fill a SiteScript, start a
 * FakeSite with it and compare the result, the recorded requests and the captured log, while the
 * decoding tests call the decoders directly. Callers get a plain LoginError and the details go to
 * the log.
 */
#include "network/login.hpp"

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/cert_file.hpp"
#include "support/closed_port.hpp"
#include "support/https_server.hpp"
#include "support/log_capture.hpp"

namespace {

using network::login::CharacterList;
using network::login::CharacterSummary;
using network::login::LoginError;
using support::HttpReply;
using support::HttpRequest;
using support::HttpsTestServer;
using support::LogCapture;

constexpr auto error_level = spdlog::level::err;
constexpr auto info_level = spdlog::level::info;

// Builds a reply whose status arrives but whose body breaks off, so the failure appears while the
// body is being read.
HttpReply cut(int status, std::string partial) {
  HttpReply reply = HttpReply::json(status, std::move(partial));
  reply.mode = HttpReply::Mode::CutBody;
  return reply;
}

// The web site's three answers, each replaceable by a test.
struct SiteScript {
  HttpReply auth = HttpReply::json(200, R"({"session_token":"sess-1"})");
  // Two entries that differ in every member, so a swapped order or a mixed-up member would show.
  HttpReply characters =
      HttpReply::json(200, R"([{"id":1,"name":"Ann","level":8,"vocation":"Knight"},
                                                   {"id":7,"name":"Bo","level":120,"vocation":"Druid"}])");
  HttpReply token = HttpReply::json(200, R"({"auth_token":"game-1"})");
};

// Trusted, through SSL_CERT_FILE, for as long as it lives.
class FakeSite {
 public:
  explicit FakeSite(SiteScript script = {})
      : script_(std::move(script)), server_([this](const HttpRequest& r) { return answer(r); }) {}

  std::string url(std::string_view path = "") const { return server_.url(path); }
  std::vector<HttpRequest> requests() const { return server_.requests(); }

 private:
  HttpReply answer(const HttpRequest& request) const {
    // Compares the end of the target, so a site that lives below a path, as in "/game/api/auth",
    // gets the same answers.
    if (request.target.ends_with("/api/auth")) return script_.auth;
    if (request.target.ends_with("/api/characters")) return script_.characters;
    if (request.target.ends_with("/token")) return script_.token;
    return HttpReply::json(404, "{}");
  }

  // The server is declared last, since its callback reads the script: it is built after the script
  // and destroyed before it.
  SiteScript script_;
  support::ScopedCertFile trust_ = support::trust_test_ca();
  HttpsTestServer server_;
};

// A site whose port refuses every connection while `port` lives.
std::string closed_site(const support::ClosedPort& port) {
  // The address uses https and is acceptable in itself, so the failure comes from the connection
  // and not from the address check. The caller keeps the port object alive until its last request.
  return fmt::format("https://localhost:{}", port.port());
}

TEST(SignIn, SignsInThenFetchesTheCharacters) {
  FakeSite site;
  LogCapture logs;
  // The password holds a space and a quote, so it reaches the site intact only if it is escaped as
  // JSON.
  const auto list =
      network::login::auth_and_get_characters(site.url(), "ann@example.test", "pass word\"1");

  ASSERT_TRUE(list.has_value()) << network::login::message(list.error());
  const std::vector<CharacterSummary> expected{{1, "Ann", 8, "Knight"}, {7, "Bo", 120, "Druid"}};
  EXPECT_EQ(list->characters, expected);
  EXPECT_EQ(list->session_token, "sess-1");

  const auto requests = site.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/api/auth");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  // Compared as parsed JSON, so the order of members and the spacing do not matter.
  EXPECT_EQ(nlohmann::json::parse(requests[0].body),
            (nlohmann::json{{"email", "ann@example.test"}, {"password", "pass word\"1"}}));
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].target, "/api/characters");
  // The token from the first answer is what authorises the second request, so the two must run in
  // this order.
  EXPECT_EQ(requests[1].header("authorization"), "Bearer sess-1");

  // Compares the complete info output, so an additional line would fail too. The ".." at the end
  // of the printed list takes the place of the session token.
  EXPECT_EQ(
      logs.texts("network::login", info_level),
      (std::vector<std::string>{
          "auth_and_get_characters",
          R"(characters: CharacterList { characters: [CharacterSummary { id: 1, name: "Ann", level: 8, )"
          R"(vocation: "Knight" }, CharacterSummary { id: 7, name: "Bo", level: 120, vocation: "Druid" }], .. })"}));
}

// A site that lists 40,000 characters (2.5 MB): the sign-in ends with the
// first characters only, and the log says the list was cut.
TEST(SignIn, AHugeCharacterListIsCutToItsFirstCharacters) {
  // Ids run from 1, so the last character kept has an id equal to kMaxCharacters. Levels stay
  // below 500 and so within range. At about 2.5 MB the body is under the 4194304 bytes that an
  // answer may have, so it is the list that gets cut and not the body.
  std::string body = "[";
  for (int i = 0; i < 40000; ++i) {
    if (i > 0) body += ",";
    body += fmt::format(R"({{"id":{},"name":"Character {}","level":{},)"
                        R"("vocation":"Knight"}})",
                        i + 1, i, i % 500);
  }
  body += "]";
  SiteScript script;
  script.characters = HttpReply::json(200, std::move(body));
  FakeSite site(std::move(script));
  LogCapture logs;
  const auto list = network::login::auth_and_get_characters(site.url(), "a@b.test", "pw");
  ASSERT_TRUE(list.has_value()) << network::login::message(list.error());
  ASSERT_EQ(list->characters.size(), network::login::kMaxCharacters);
  EXPECT_EQ(list->characters.front().id, 1u);
  EXPECT_EQ(list->characters.back().id, network::login::kMaxCharacters);
  // One line for the whole list, giving the full count of 40000 and the number kept.
  EXPECT_EQ(logs.texts("network::login", spdlog::level::warn),
            std::vector<std::string>{
                fmt::format("the character list has 40000 characters, more than an account "
                            "holds; only the first {} are listed",
                            network::login::kMaxCharacters)});
}

// The status of an answer is not looked at: its body decides.
TEST(SignIn, OutcomeFollowsTheBodyWhateverTheStatus) {
  struct Case {
    const char* name;
    SiteScript script;
    bool succeeds;
    std::string log_line;  // the error line, {} standing for the site address
  };
  SiteScript wrong_password;
  // Fails because the session token is missing, not because of the 401.
  wrong_password.auth = HttpReply::json(401, R"({"error":"wrong password"})");
  SiteScript server_error_with_token;
  // The counterpart: a status of 500 and an unknown member do no harm as long as the token is
  // there.
  server_error_with_token.auth =
      HttpReply::json(500, R"({"session_token":"sess-1","note":"ignored"})");
  SiteScript repeated_member;
  // JSON parsers commonly keep one of two equal members without a word, so the decoder has to
  // notice the repetition itself.
  repeated_member.auth = HttpReply::json(200, R"({"session_token":"a","session_token":"b"})");
  SiteScript no_characters;
  no_characters.characters = HttpReply::json(200, " [] ");
  SiteScript level_too_high;
  // 70000 is above 65535, the largest level that a u16 holds.
  level_too_high.characters =
      HttpReply::json(200, R"([{"id":1,"name":"A","level":70000,"vocation":"V"}])");
  SiteScript list_cut;
  list_cut.characters = cut(200, "[{\"id\":1");
  SiteScript endless_auth;
  // The string is opened and not closed, and the reply goes on without end, so the read stops at
  // the size bound of 4194304 bytes, which is 4 MiB.
  endless_auth.auth = HttpReply::json(200, R"({"session_token":")" + std::string(16 * 1024, 't'));
  endless_auth.auth.mode = HttpReply::Mode::Endless;
  const Case cases[] = {
      {"401 without a token", wrong_password, false,
       "auth request to {}/api/auth returned 401 Unauthorized, but the body could not be read: "
       "missing field `session_token`"},
      {"500 with a token", server_error_with_token, true, ""},
      {"member given twice", repeated_member, false,
       "auth request to {}/api/auth returned 200 OK, but the body could not be read: duplicate "
       "field `session_token`"},
      {"empty character list", no_characters, true, ""},
      {"level out of range", level_too_high, false,
       "character list request to {}/api/characters returned 200 OK, but the body could not be "
       "read: "
       "invalid value: integer `70000`, expected u16 (field `level`)"},
      {"list cut short", list_cut, false,
       "character list request to {}/api/characters returned 200 OK, but the body could not be "
       "read: "},
      {"endless sign-in answer", endless_auth, false,
       "auth request to {}/api/auth returned 200 OK, but the body could not be read: "
       "the body is longer than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSite site(c.script);
    LogCapture logs;
    const auto list = network::login::auth_and_get_characters(site.url(), "a@b.test", "pw");
    // Taken after the call has returned, so it holds whatever errors the sign-in wrote.
    const auto errors = logs.texts("network::login", error_level);
    if (c.succeeds) {
      EXPECT_TRUE(list.has_value());
      EXPECT_TRUE(errors.empty());
      // A sign-in that succeeds must write no error line, even when the status was 500.
      continue;
    }
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error(), LoginError::Authentication);
    ASSERT_EQ(errors.size(), 1u);
    // The port changes from run to run, so the address is filled in here; fmt::runtime is needed
    // because the format text is not a compile-time constant.
    const std::string expected = fmt::format(fmt::runtime(c.log_line), site.url());
    // Only the beginning is compared, because the row for the cut list leaves the reason open.
    EXPECT_TRUE(errors[0].starts_with(expected)) << errors[0];
  }
}

TEST(SignIn, FailuresReachThePlayerAsOneFixedText) {
  // The error value alone selects the text, so no status, address or reason can appear in what the
  // player reads.
  EXPECT_EQ(network::login::title(LoginError::Authentication), "Failed to authenticate");
  EXPECT_EQ(network::login::message(LoginError::Authentication),
            "Failed to authenticate. Try again later or contact support.");
  EXPECT_EQ(network::login::title(LoginError::GameToken), "Failed to connect");
  EXPECT_EQ(network::login::message(LoginError::GameToken),
            "Failed to connect. Try again later or contact support.");
}

TEST(SignIn, RequestsThatGetNoAnswerFail) {
  SiteScript bad_token;
  // In JSON the \n is a valid escape and decodes to a real line break. The sign-in therefore
  // succeeds, but the token cannot be sent in the authorization header of the next request.
  bad_token.auth = HttpReply::json(200, R"({"session_token":"line\nbreak"})");
  FakeSite site(bad_token);
  // Has to live until the loop is done, or the port could be taken by something that answers.
  const support::ClosedPort closed_port;
  const std::string closed = closed_site(closed_port);
  struct Case {
    std::string site_url;
    std::string log_prefix;
    std::size_t requests_seen;
  };
  // The first three rows fail at the sign-in and the last one at the list, yet the caller sees the
  // same error for all; the log line alone tells the steps apart.
  const Case cases[] = {
      {closed, "auth request to " + closed + "/api/auth failed: ", 0},
      {"localhost/game", "auth request to localhost/game/api/auth failed: invalid address", 0},
      // The password would cross the network in clear.
      {"http://play.velmoran.net",
       "auth request to http://play.velmoran.net/api/auth failed: refused address", 0},
      // A token that cannot go into a header stops the list request unsent.
      {site.url(),
       "character list request to " + site.url() +
           "/api/characters failed: "
           "invalid value for header authorization",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site_url);
    LogCapture logs;
    const auto list = network::login::auth_and_get_characters(c.site_url, "a@b.test", "pw");
    ASSERT_FALSE(list.has_value());
    EXPECT_EQ(list.error(), LoginError::Authentication);
    const auto errors = logs.texts("network::login", error_level);
    // Each failure is logged exactly once, at the step where it happened.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with(c.log_prefix)) << errors[0];
  }
  // The one request is the sign-in of the last row: the list request that should follow it was
  // stopped before being sent.
  EXPECT_EQ(site.requests().size(), 1u);
}

TEST(SignIn, TrailingSlashesOfTheSiteAddressAreDropped) {
  FakeSite site;
  // The last row keeps its path: "/game/" loses the final slash and "/api/auth" is added to
  // "/game".
  const std::pair<std::string, std::string> cases[] = {
      {site.url(), "/api/auth"},
      {site.url("/"), "/api/auth"},
      {site.url("///"), "/api/auth"},
      {site.url("/game/"), "/game/api/auth"},
  };
  for (const auto& [site_url, target] : cases) {
    SCOPED_TRACE(site_url);
    // The site is shared and its record grows, so the count before the call is the index of this
    // row's first request. If the first row leaves two requests, the second row looks at index 2.
    const std::size_t before = site.requests().size();
    (void)network::login::auth_and_get_characters(site_url, "a@b.test", "pw");
    const auto requests = site.requests();
    // Guards the index below: without a new request there would be nothing at that position.
    ASSERT_GT(requests.size(), before);
    EXPECT_EQ(requests[before].target, target);
  }
}

TEST(AnswerDecoding, CharacterList) {
  struct Case {
    std::string_view body;
    // No value means that decoding must fail with the error below; an empty vector is a successful
    // empty list.
    std::optional<std::vector<CharacterSummary>> expected;
    std::string_view error;
  };
  // The first row takes the largest id and level that fit, 4294967295 and 65535, and an unknown
  // member that is ignored; an id one higher is refused. In the failing rows {} leaves the
  // optional without a value and is not an empty list.
  const Case cases[] = {
      {R"([{"id":4294967295,"name":"A","level":65535,"vocation":"V","extra":[1]}])",
       std::vector<CharacterSummary>{{4294967295u, "A", 65535, "V"}}, ""},
      {"[]", std::vector<CharacterSummary>{}, ""},
      {R"([{"id":-1,"name":"A","level":1,"vocation":"V"}])",
       {},
       "invalid value: integer `-1`, expected u32 (field `id`)"},
      {R"([{"id":4294967296,"name":"A","level":1,"vocation":"V"}])",
       {},
       "invalid value: integer `4294967296`, expected u32 (field `id`)"},
      {R"([{"id":1.5,"name":"A","level":1,"vocation":"V"}])",
       {},
       "invalid type: floating point `1.5`, expected u32 (field `id`)"},
      {R"([{"id":1,"name":"A","level":1}])", {}, "missing field `vocation`"},
      {R"([{"id":1,"name":7,"level":1,"vocation":"V"}])",
       {},
       "invalid type: integer `7`, expected a string (field `name`)"},
      {R"([["not","an","object"]])",
       {},
       "invalid type: sequence, expected struct CharacterSummary"},
      {R"({"id":1})", {}, "invalid type: map, expected a sequence"},
      {R"([] [])", {}, "[json.exception.parse_error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto decoded = network::login::decode_character_list(c.body);
    if (c.expected) {
      ASSERT_TRUE(decoded.has_value()) << decoded.error();
      EXPECT_EQ(*decoded, *c.expected);
    } else {
      ASSERT_FALSE(decoded.has_value());
      // Compared by its beginning, because the JSON library adds its own details to a syntax
      // error.
      EXPECT_TRUE(decoded.error().starts_with(c.error)) << decoded.error();
    }
  }
}

// A list longer than an account holds keeps its first characters, and a
// name or vocation longer than a row shows is cut between characters; each
// is said once in the log, whatever the number of rows or texts cut.
TEST(AnswerDecoding, LongListsAndLongTextsAreCutWithOneLineEach) {
  using network::login::kMaxCharacters;
  using network::login::kMaxCharacterText;
  // Builds one well-formed entry; the level is fixed because this test is about the length of the
  // list and the texts.
  const auto entry = [](std::size_t id, std::string_view name, std::string_view vocation) {
    return nlohmann::json{{"id", id}, {"name", name}, {"level", 1}, {"vocation", vocation}};
  };
  // Two bytes a character, the cut falling in the middle of one.
  std::string accented;
  while (accented.size() <= kMaxCharacterText) accented += "\u00e9";
  // 1 MiB of a one-byte character, so this text is cut at exactly kMaxCharacterText bytes.
  const std::string long_name(1 << 20, 'N');

  nlohmann::json list = nlohmann::json::array();
  // Both texts of this one entry are too long, which makes the 2 in the log line below.
  list.push_back(entry(0, long_name, accented));
  list.push_back(entry(1, "Ann", "Knight"));
  // Entries 0 to kMaxCharacters + 4 are valid, so the list is already five too long before the
  // last one is added.
  for (std::size_t i = 2; i < kMaxCharacters + 5; ++i) list.push_back(entry(i, "Bo", "Druid"));
  // It lacks three members and its id is a string, so decoding it would fail the list. It still
  // counts towards the total, which is therefore kMaxCharacters + 6.
  list.push_back(nlohmann::json{{"id", "past the cut, never decoded"}});

  LogCapture logs;
  const auto decoded = network::login::decode_character_list(list.dump());
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  ASSERT_EQ(decoded->size(), kMaxCharacters);
  EXPECT_EQ((*decoded)[0].name, std::string(kMaxCharacterText, 'N'));
  // The limit of 255 bytes is odd and each character takes two, so a cut at 255 would split the
  // 128th. The result steps back to 254 bytes, which are 127 whole characters.
  EXPECT_EQ((*decoded)[0].vocation, accented.substr(0, kMaxCharacterText - 1));
  EXPECT_EQ((*decoded)[1], (CharacterSummary{1, "Ann", 1, "Knight"}));
  // Ids start at 0 here, so the last of the kept entries has the id kMaxCharacters - 1.
  EXPECT_EQ((*decoded).back().id, kMaxCharacters - 1);
  // Exactly two lines in this order, one for the length of the list and one for all the cut texts
  // together.
  EXPECT_EQ(logs.texts("network::login", spdlog::level::warn),
            (std::vector<std::string>{
                fmt::format("the character list has {} characters, more than an account holds; "
                            "only the first {} are listed",
                            kMaxCharacters + 6, kMaxCharacters),
                "2 names or vocations in the character list were longer than 255 bytes and were "
                "cut"}));

  // Past the cut the entries are still read as JSON: a syntax error or a
  // repeated member fails the whole list.
  for (const std::string tail : {R"({"id":1,"id":2})", R"({"id":)"}) {
    std::string body = list.dump();
    // The last byte of the dump is the closing bracket, so the new entry goes in just before it
    // and the text becomes "[..., {"id":1,"id":2}]".
    body.insert(body.size() - 1, "," + tail);
    EXPECT_FALSE(network::login::decode_character_list(body).has_value()) << tail;
  }
}

TEST(AnswerDecoding, TokenAnswersNeverQuoteTheirText) {
  // The answer is a bare string that could be the token itself, so the error names the type it
  // found and not the value, unlike the errors for numbers and ids above.
  const auto not_an_object = network::login::decode_auth_response(R"("sess-secret")");
  ASSERT_FALSE(not_an_object.has_value());
  EXPECT_EQ(not_an_object.error(), "invalid type: string, expected struct AuthResponse");
  const auto wrong_member =
      network::login::decode_game_token_response(R"({"auth_token":["game-secret"]})");
  ASSERT_FALSE(wrong_member.has_value());
  EXPECT_EQ(wrong_member.error(), "invalid type: sequence, expected a string (field `auth_token`)");
  // An empty token is accepted: the decoder checks that the member is there and is a string, not
  // what it contains.
  EXPECT_EQ(network::login::decode_game_token_response(R"({"auth_token":""})").value().auth_token,
            "");
}

TEST(GameToken, AsksForTheChosenCharacterWithTheSessionToken) {
  struct Case {
    std::uint32_t id;
    HttpReply reply;
    // No value means that the call must fail and write the error line below.
    std::optional<std::string> token;
    std::string error_line;
  };
  // The ids 0 and 4294967295 are the ends of the range and must appear in the path unchanged. A
  // 403 that carries a token still succeeds, while a 200 without one fails, as the body decides
  // here too.
  const Case cases[] = {
      {0, HttpReply::json(200, R"({"auth_token":"game-1"})"), "game-1", ""},
      {4294967295u, HttpReply::json(200, R"({"auth_token":""})"), "", ""},
      {12, HttpReply::json(403, R"({"auth_token":"game-2"})"), "game-2", ""},
      {12, HttpReply::json(200, R"({})"), std::nullopt,
       "Request game token returned 200 OK, but the body could not be read: missing field "
       "`auth_token`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SiteScript script;
    script.token = c.reply;
    FakeSite site(script);
    LogCapture logs;
    // The slash at the end of the address must be dropped, or the target checked below would begin
    // with two.
    const auto token = network::login::fetch_game_token(site.url("/"), "sess-1", c.id);

    const auto requests = site.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, fmt::format("/api/characters/{}/token", c.id));
    EXPECT_EQ(requests[0].header("authorization"), "Bearer sess-1");
    // This POST has no body, so no content type is sent with it.
    EXPECT_EQ(requests[0].header("content-type"), std::nullopt);
    EXPECT_EQ(requests[0].body, "");
    const auto errors = logs.texts("network::login", error_level);
    if (c.token) {
      ASSERT_TRUE(token.has_value());
      EXPECT_EQ(*token, *c.token);
      EXPECT_TRUE(errors.empty());
    } else {
      ASSERT_FALSE(token.has_value());
      EXPECT_EQ(token.error(), LoginError::GameToken);
      // The line holds no site address, so it can be compared whole and without filling anything
      // in.
      EXPECT_EQ(errors, std::vector<std::string>{c.error_line});
    }
  }
}

TEST(GameToken, UnansweredRequestLogsWithoutTheAddress) {
  const support::ClosedPort closed_port;
  const std::string closed = closed_site(closed_port);
  LogCapture logs;
  const auto token = network::login::fetch_game_token(closed, "sess-1", 3);
  ASSERT_FALSE(token.has_value());
  EXPECT_EQ(token.error(), LoginError::GameToken);
  const auto errors = logs.texts("network::login", error_level);
  ASSERT_EQ(errors.size(), 1u);
  // The reason that follows comes from the failed connection and can differ between systems, so
  // just the beginning is fixed.
  EXPECT_TRUE(errors[0].starts_with("Game token request failed: ")) << errors[0];
  EXPECT_EQ(errors[0].find("/api/characters"), std::string::npos);
}

// Passwords, session tokens and game tokens are secrets: whatever happens,
// none of them may reach a log line.
TEST(WebSecrets, NeverReachTheLog) {
  // Each secret contains the word SECRET, so one search of the log at the end finds any of them,
  // even if just a part was written.
  const std::string password = "pw-SECRET-password";
  const std::string session = "sess-SECRET-session";
  SiteScript ok;
  ok.auth = HttpReply::json(200, fmt::format(R"({{"session_token":"{}"}})", session));
  ok.token = HttpReply::json(200, R"({"auth_token":"game-SECRET-token"})");
  // Starts as a copy of the successful script; all three answers are then replaced by refusals.
  SiteScript refused = ok;
  refused.auth = HttpReply::json(401, R"({"error":"no"})");
  refused.characters = HttpReply::json(401, R"({"error":"no"})");
  // The member is there but is a number, so this fails at the type check and not because the
  // member is missing.
  refused.token = HttpReply::json(401, R"({"auth_token":7})");

  // One capture spans both scripts and the unanswered request, so it has to be created before any
  // of them.
  LogCapture logs;
  for (const SiteScript& script : {ok, refused}) {
    FakeSite site(script);
    // The list is also asked for directly with this client, because a refused sign-in ends before
    // it gets to the list and would leave that error path untried.
    network::https::Client client;
    (void)network::login::auth_and_get_characters(site.url(), "who@example.test", password);
    (void)network::login::get_character_list(client, site.url(), session);
    (void)network::login::fetch_game_token(site.url(), session, 1);
  }
  // Adds the path where no answer comes at all, which writes a different log line from an
  // unreadable one.
  const support::ClosedPort closed_port;
  (void)network::login::fetch_game_token(closed_site(closed_port), session, 1);

  // An empty capture would pass the search below without proving anything, so some lines must have
  // been written.
  EXPECT_FALSE(logs.lines().empty());
  EXPECT_EQ(logs.all().find("SECRET"), std::string::npos) << logs.all();
  // Printing the list directly must hide the token as well, since any code may format one into a
  // message.
  EXPECT_EQ(fmt::format("{}", CharacterList{{}, session}).find("SECRET"), std::string::npos);
}

}  // namespace
