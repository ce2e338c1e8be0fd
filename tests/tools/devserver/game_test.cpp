// The game server against the client's own TLS set-up and codec: the login
// with a token from the web site, the description of the player and the
// map, walking, pings, chat, the wolves, the refusals of bad logins and bad
// frames, and the transcript of everything received.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_client.hpp"
#include "running_server.hpp"
#include "support/log_capture.hpp"
#include "tools/devserver/game/spell_book.hpp"

namespace {

using namespace std::chrono_literals;
using devserver_test::game_token;
using devserver_test::GameClient;
using devserver_test::Received;
using devserver_test::RunningServer;
namespace cl = network::messages;
using agent::components::AgentId;
using agent::components::WalkingDirection;
using items::item::ItemId;
using map::position::Position;

cl::Tile tile(std::initializer_list<cl::ItemEntry> entries) {
  cl::Tile t{};
  std::ranges::copy(entries, t.begin());
  return t;
}

// Map descriptions and step edges cover 18 x 14 tiles from the window's north-west corner.
constexpr std::size_t kColumns = 18;

TEST(GameServer, LogsInTheTokensCharacterAndDescribesTheWorldAroundHim) {
  RunningServer server;
  GameClient client(server);
  client.send(cl::client::Login{game_token(server, 2)});

  const auto player = client.expect<cl::server::DescribePlayer>();
  EXPECT_EQ(player.name, "Mirela");
  EXPECT_EQ(player.level, 12);
  EXPECT_EQ(player.agent_id, AgentId{1002});
  EXPECT_EQ(player.position, (Position{100, 100, 7}));

  // Every floor the player sees, centred on him; only the ground floor has land.
  for (std::uint8_t floor = 0; floor <= 7; ++floor) {
    SCOPED_TRACE(static_cast<int>(floor));
    const auto map = client.expect<cl::server::DescribeMap>();
    EXPECT_EQ(map.floor, floor);
    EXPECT_EQ(map.center, player.position);
    if (floor < 7) {
      // Above the ground only roofs, one floor up.
      EXPECT_TRUE(std::ranges::all_of(map.tiles, [&](const cl::Tile& t) {
        return !t[0] || (floor == 6 && t[0]->first == ItemId{105} && !t[1]);
      }));
      continue;
    }
    // The window starts at (92, 94): the player's tile is row 6, column 8; the coins lie
    // at (101, 102), row 8, column 9.
    EXPECT_EQ(map.tiles[6 * kColumns + 8], tile({{ItemId{100}, 0}}));
    EXPECT_EQ(map.tiles[8 * kColumns + 9], tile({{ItemId{100}, 0}, {ItemId{3031}, 25}}));
  }
  for (std::uint16_t id : {101, 102, 103}) {
    const auto wolf = client.expect<cl::server::SpawnAgent>();
    EXPECT_EQ(wolf.agent_id, AgentId{id});
    EXPECT_EQ(wolf.name, "Wolf");
  }
  client.expect_merchant_and_skills();
  // The spell book comes last, so the action bar can check its spell slots.
  EXPECT_EQ(client.expect<cl::server::SpellList>().spells.size(),
            devserver::game::demo_spell_list().spells.size());
}

TEST(GameServer, WalksWhereTheGroundAllowsAndRefusesWalls) {
  RunningServer server;
  GameClient client(server);
  client.log_in(game_token(server));

  client.send(cl::client::MovePlayer{WalkingDirection::East});
  const auto ack = client.expect_step();
  EXPECT_EQ(ack.position, (Position{101, 100, 7}));
  ASSERT_EQ(ack.tiles.size(), 8u);
  for (std::uint8_t floor = 0; floor <= 7; ++floor) {
    EXPECT_EQ(ack.tiles[floor].first, floor);
    EXPECT_EQ(ack.tiles[floor].second.size(), 14u) << "an eastward step shows one new column";
  }
  // The new column on the ground floor is x = 110 from y = 94: the house's north-east corner.
  EXPECT_EQ(ack.tiles[7].second.front(), tile({{ItemId{103}, 0}, {ItemId{122}, 0}}));

  client.send(cl::client::MovePlayer{WalkingDirection::East});
  client.expect_step();
  client.send(cl::client::MovePlayer{WalkingDirection::East});
  client.expect_step();
  // (104, 99) is the house's south-west corner.
  client.send(cl::client::MovePlayer{WalkingDirection::NorthEast});
  client.expect<cl::server::PlayerWalkDenied>();
  client.send(cl::client::GetPlayerPosition{});
  EXPECT_EQ(client.expect<cl::server::PlayerPosition>().position, (Position{103, 100, 7}));
  // A diagonal step shows a row and a column, their corner once.
  client.send(cl::client::MovePlayer{WalkingDirection::SouthWest});
  const auto diagonal = client.expect_step();
  EXPECT_EQ(diagonal.position, (Position{102, 101, 7}));
  EXPECT_EQ(diagonal.tiles[7].second.size(), 18u + 13u);
}

TEST(GameServer, AnswersPingsAndEchoesLocalAndChannelChat) {
  using core::text::ChatMessageType;
  using core::text::SayTarget;
  RunningServer server;
  GameClient client(server);
  client.log_in(game_token(server));

  client.send(cl::client::Ping{});
  client.expect<cl::server::Pong>();
  client.send(cl::client::Say{"hello", SayTarget{SayTarget::Local{}}});
  EXPECT_EQ(client.expect<cl::server::ChatMessage>(),
            (cl::server::ChatMessage{"Aldric", ChatMessageType::Local, 0, Position{100, 100, 7},
                                     "hello"}));
  client.send(cl::client::Say{"anyone?", SayTarget{SayTarget::Channel{5}}});
  EXPECT_EQ(
      client.expect<cl::server::ChatMessage>(),
      (cl::server::ChatMessage{"Aldric", ChatMessageType::Channel, 5, std::nullopt, "anyone?"}));
  // A private line has nobody to reach here; the next answer is the ping's.
  client.send(cl::client::Say{"psst", SayTarget{SayTarget::Player{"Mirela"}}});
  client.send(cl::client::Ping{});
  client.expect<cl::server::Pong>();
}

TEST(GameServer, WolvesWalkTheirRounds) {
  RunningServer server;
  GameClient client(server);
  client.log_in(game_token(server));
  for (;;) {
    const Received r = client.next(3s);
    ASSERT_EQ(r.kind, Received::Kind::Message) << "no wolf moved";
    const auto* move = std::get_if<cl::server::MoveAgent>(&*r.message);
    if (move == nullptr || move->agent_id != AgentId{101}) continue;
    EXPECT_EQ(move->from, (Position{96, 97, 7}));
    EXPECT_EQ(move->direction, WalkingDirection::East);
    break;
  }
}

TEST(GameServer, EndsTheSessionOnLogout) {
  RunningServer server;
  GameClient client(server);
  client.log_in(game_token(server));
  client.send(cl::client::Logout{});
  EXPECT_EQ(client.ending(), Received::Kind::CleanEnd);
}

// Whatever comes first if not a login with a fresh token is answered with a login error,
// then the connection is closed.
TEST(GameServer, RefusesLoginsWithoutAFreshTokenAndRequestsBeforeTheLogin) {
  // Made before the server, so it outlives the sessions' last log lines.
  support::LogCapture quiet;
  RunningServer server;
  const std::string used = game_token(server);
  GameClient(server).log_in(used);
  const std::vector<std::pair<std::string, cl::ClientMessage>> firsts{
      {"unknown token", cl::client::Login{"0123"}},
      {"empty token", cl::client::Login{""}},
      {"token already used", cl::client::Login{used}},
      {"session token instead of a game token",
       cl::client::Login{
           network::login::auth_and_get_characters(server.site_url(), "demo@velmoran.test", "demo")
               ->session_token}},
      {"a step before the login", cl::client::MovePlayer{WalkingDirection::North}},
      {"a ping before the login", cl::client::Ping{}},
  };
  for (const auto& [name, first] : firsts) {
    SCOPED_TRACE(name);
    GameClient client(server);
    client.send(first);
    client.expect<cl::server::LoginError>();
    EXPECT_EQ(client.ending(), Received::Kind::CleanEnd);
  }
}

TEST(GameServer, EndsTheSessionAtAFrameItCannotDecode) {
  // Made before the server, so it outlives the sessions' last log lines.
  support::LogCapture quiet;
  RunningServer server;
  GameClient client(server);
  client.log_in(game_token(server));
  client.send_raw({2, 0, 2, 9});  // a step to direction 9
  EXPECT_EQ(client.ending(), Received::Kind::CleanEnd);
  EXPECT_NE(server.transcript().find(
                "undecodable frame (a field holds a value it does not allow): 02 09"),
            std::string::npos)
      << server.transcript();
}

TEST(GameServer, TranscriptHasOneTimedLinePerFrameAndNoToken) {
  RunningServer server;
  const std::string token = game_token(server);
  {
    GameClient client(server);
    client.log_in(token);
    client.send(cl::client::Ping{});
    client.expect<cl::server::Pong>();
    client.send(
        cl::client::Say{"two\nlines", core::text::SayTarget{core::text::SayTarget::Local{}}});
    client.expect<cl::server::ChatMessage>();
    client.send(cl::client::Logout{});
    client.ending();
  }
  const std::string text = server.transcript();
  EXPECT_EQ(text.find(token), std::string::npos);
  const std::regex line(R"((\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})Z #1 (.*))");
  std::vector<std::string> requests;
  std::istringstream lines(text);
  std::string last_time;
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, line)) << l;
    EXPECT_LE(last_time, m[1].str()) << "lines in time order";
    last_time = m[1];
    requests.push_back(m[2]);
  }
  EXPECT_EQ(requests, (std::vector<std::string>{"Login { auth_token: <redacted> }", "Ping",
                                                "Say { message: \"two\\nlines\", target: Local }",
                                                "Logout"}));
}

}  // namespace
