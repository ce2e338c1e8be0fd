// Test scripts: how lines are read (each sent message checked with the
// client's decoder), what is refused with which reason, and what a client
// sees when a server plays them.
#include "tools/devserver/script.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_client.hpp"
#include "network/messages/codec.hpp"
#include "running_server.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace std::chrono_literals;
using devserver::script::Action;
using devserver::script::Trigger;
using devserver_test::game_token;
using devserver_test::GameClient;
using devserver_test::Received;
using devserver_test::RunningServer;
using devserver_test::ServerSetup;
namespace cl = network::messages;
using agent::components::AgentId;
using agent::components::AgentKind;
using agent::components::FacingDirection;
using map::position::Position;

// Reads a frame the way the client does, through its buffer and codec. The two checks cover a
// decoding error and a result that holds no message.
cl::ServerMessage client_decoded(const std::vector<std::uint8_t>& frame) {
  cl::FrameBuffer buffer;
  buffer.append(frame);
  auto decoded = cl::GameMessageCodec().decode(buffer);
  if (!decoded || !*decoded) {
    ADD_FAILURE() << "the client cannot decode the frame";
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // and a stand-by message returned to let the caller go on.
    return cl::server::Pong{};
  }
  // Nothing may be left over: the frame holds exactly one message.
  EXPECT_TRUE(buffer.empty());
  return **decoded;
}

TEST(Script, ReadsWhenAndWhatOfEveryLine) {
  // The lines vary what the reader must cope with: a comment and blank lines, which make no step,
  // escaped quotes, spaces before the trigger and around the colon, and a colon inside quotes,
  // which does not split the line. The raw bytes are a whole frame, including the two header bytes
  // in front of the message.
  const auto script = devserver::script::parse(R"(
# a comment, then a blank line

on login: send TextMessage text="Welcome, \"traveller\"" message_type=Look
on MovePlayer: send SpawnAgent agent_id=7 name=Rat position=101,100,7 outfit=2,1,2,3,4 kind=Npc facing=West health=50
  after 250 ms  :  send ChatMessage author=GM message_type=Channel channel=3 position=none text="a: b"
after 0 ms: send FloatingText text=-5 position=1,2,7 text_type=HitPoints color=255,0,0
on Ping: send IventorySlotUpdated slot=Ring item_id=none
on Logout: send raw 01 00 0b
on Say: close
after 9 ms: drop
)");
  ASSERT_TRUE(script.has_value()) << script.error();
  const auto& steps = script->steps;
  // Stops the test on a wrong count, since the loop below uses the same index for the steps and
  // for the eight expected entries.
  ASSERT_EQ(steps.size(), 8u);

  // The request is empty unless the trigger is a Request, the delay is zero unless it is After,
  // and sent is empty for Close and Drop, which carry no message.
  struct Expected {
    Trigger::Kind when;
    std::string request;
    std::chrono::milliseconds delay;
    Action::Kind what;
    std::optional<cl::ServerMessage> sent;
  };
  using core::text::ChatMessageType;
  // Fields are found by name, not by place: kind comes before facing in the script but after it in
  // the message. The list outfit=2,1,2,3,4 is read as outfit 2 with the colours 1 to 4. Fields the
  // line leaves out, such as the two zeros of SpawnAgent, are zero, the word none gives an empty
  // optional, and an unquoted -5 stays the text "-5" in a text field.
  const std::vector<Expected> expected{
      {Trigger::Kind::Login, "", 0ms, Action::Kind::Send,
       cl::server::TextMessage{"Welcome, \"traveller\"", core::text::TextMessageType::Look}},
      {Trigger::Kind::Request, "MovePlayer", 0ms, Action::Kind::Send,
       cl::server::SpawnAgent{AgentId{7},
                              {core::sprite::OutfitId{2}, core::sprite::OutfitColors{1, 2, 3, 4}},
                              Position{101, 100, 7},
                              FacingDirection::West,
                              "Rat",
                              50,
                              0,
                              AgentKind::Npc,
                              0}},
      {Trigger::Kind::After, "", 250ms, Action::Kind::Send,
       cl::server::ChatMessage{"GM", ChatMessageType::Channel, 3, std::nullopt, "a: b"}},
      {Trigger::Kind::After, "", 0ms, Action::Kind::Send,
       cl::server::FloatingText{"-5", Position{1, 2, 7},
                                core::floating_text::FloatingTextType::HitPoints,
                                cl::Rgb{255, 0, 0}}},
      {Trigger::Kind::Request, "Ping", 0ms, Action::Kind::Send,
       cl::server::IventorySlotUpdated{items::item::InventorySlot::Ring, std::nullopt}},
      {Trigger::Kind::Request, "Logout", 0ms, Action::Kind::Send, cl::server::PlayerWalkDenied{}},
      {Trigger::Kind::Request, "Say", 0ms, Action::Kind::Close, std::nullopt},
      {Trigger::Kind::After, "", 9ms, Action::Kind::Drop, std::nullopt},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].action.text);
    EXPECT_EQ(steps[i].trigger.kind, expected[i].when);
    EXPECT_EQ(steps[i].trigger.request, expected[i].request);
    EXPECT_EQ(steps[i].trigger.delay, expected[i].delay);
    EXPECT_EQ(steps[i].action.kind, expected[i].what);
    if (expected[i].sent) {
      EXPECT_EQ(client_decoded(steps[i].action.frame), *expected[i].sent);
    }
  }
}

// A mistake anywhere refuses the whole script, and the message names the line, so nothing is
// dropped silently.
TEST(Script, RefusesLinesItCannotPlayAndSaysWhere) {
  const std::pair<std::string, std::string> refusals[] = {
      {"send Pong", "script line 1: expected <when>: <what>"},
      {"on connect: send Pong", "script line 1: connect is not a request kind"},
      {"before 5 ms: send Pong",
       "script line 1: expected \"on login\", \"on <request>\" or \"after <n> ms\", found \"before "
       "5 ms\""},
      {"after -5 ms: send Pong",
       "script line 1: expected \"on login\", \"on <request>\" or \"after <n> ms\", found \"after "
       "-5 ms\""},
      {"on login: wave", "script line 1: expected send, close or drop, found \"wave\""},
      {"on login: send Hello", "script line 1: Hello is not a server message"},
      {"on login: send TextMessage colour=red", "script line 1: TextMessage has no field colour"},
      {"on login: send TextMessage message_type=Shout",
       "script line 1: bad value for message_type: Shout"},
      {"on login: send PlayerCapacityUpdated capacity=-1",
       "script line 1: bad value for capacity: -1"},
      {"on login: send RemoveAgent agent_id=65536", "script line 1: bad value for agent_id: 65536"},
      {"on login: send PlayerPosition position=1,2", "script line 1: bad value for position: 1,2"},
      {"on login: send PlayerPosition position=1,2,3,4",
       "script line 1: bad value for position: 1,2,3,4"},
      {"on login: send TextMessage text", "script line 1: expected field=value, found text"},
      {"on login: send TextMessage text=\"open", "script line 1: a quote is not closed"},
      {"on login: send TileUpdated items=1",
       "script line 1: the field items of TileUpdated cannot be set from a script"},
      {"on login: send OpenContainer title=" + std::string(256, 'x'),
       "script line 1: a text or a list is too long for its count"},
      {"on login: send raw 0", "script line 1: raw bytes need an even number of hex digits"},
      {"on login: send raw zz", "script line 1: zz is not a hex byte"},
      {"\n# fine\non login: close\nafter x ms: close",
       "script line 4: expected \"on login\", \"on <request>\" or "
       "\"after <n> ms\", found \"after x ms\""},
  };
  for (const auto& [text, error] : refusals) {
    SCOPED_TRACE(text);
    const auto script = devserver::script::parse(text);
    ASSERT_FALSE(script.has_value());
    EXPECT_EQ(script.error(), error);
  }
}

// A script is read when the server starts, so a mistake in it shows up at once and not in the
// middle of a session.
TEST(Script, AServerThatFailsToReadItsScriptDoesNotStart) {
  support::TempDir dir;
  devserver::Options options;
  options.port_web = options.port_game = 0;
  options.data_dir = dir.path() / "data";
  options.script = dir.write("script.txt", "on login: send Nothing");
  const auto started = devserver::Server::start(options);
  ASSERT_FALSE(started.has_value());
  // The reader's message is passed on unchanged.
  EXPECT_EQ(started.error(), "script line 1: Nothing is not a server message");
  // Only the script path changes here, so the second error can come from nothing but the missing
  // file.
  options.script = dir.path() / "missing.txt";
  EXPECT_EQ(devserver::Server::start(options).error(),
            "cannot read the script " + options.script->string());
}

// What a client sees of a script: its steps come between the server's own messages at the
// moments their triggers name, and a close or a drop ends the session at once.
TEST(Script, PlaysItsStepsInEverySession) {
  // The three lines for Ping show that steps with the same trigger play in the order written, all
  // on a single request, until one of them ends the session.
  RunningServer server(
      ServerSetup{.outdated = false,
                  .script = "on login: send TextMessage text=Welcome message_type=ServerMessage\n"
                            "after 100 ms: send PlayerDied\n"
                            "on Ping: send ExperienceUpdated experience=5\n"
                            "on Ping: close\n"
                            "on Ping: send PlayerDied\n"});
  // The second round shows that the script begins anew for each session and that its close ends
  // the connection but not the server.
  for (int session = 0; session < 2; ++session) {
    SCOPED_TRACE(session);
    GameClient client(server);
    // The login is sent by hand because the script's Welcome has to be seen ahead of
    // DescribePlayer, the server's own first answer.
    client.send(cl::client::Login{game_token(server)});
    EXPECT_EQ(client.expect<cl::server::TextMessage>().text, "Welcome");
    client.expect<cl::server::DescribePlayer>();
    // One map message for each floor from 0 to 7, eight in all. A message added to the server's
    // login sequence has to be added here as well.
    for (int floor = 0; floor <= 7; ++floor) client.expect<cl::server::DescribeMap>();
    for (int wolf = 0; wolf < 3; ++wolf) client.expect<cl::server::SpawnAgent>();
    client.expect_merchant_and_skills();
    client.expect<cl::server::SpellList>();
    // This comes from the 100 ms step, so the login messages above are expected to be out before
    // that time has passed.
    client.expect<cl::server::PlayerDied>();
    client.send(cl::client::Ping{});
    // The server's own answer to a request goes out before the steps the script ties to it.
    client.expect<cl::server::Pong>();
    EXPECT_EQ(client.expect<cl::server::ExperienceUpdated>().experience, 5u);
    // Nothing after the close: the last line never plays.
    EXPECT_EQ(client.ending(), Received::Kind::CleanEnd);
  }
}

// Each case names the messages seen before the end and then how the end looks to the client.
TEST(Script, EndsSessionsTheWayItSays) {
  support::LogCapture quiet;
  struct Case {
    std::string name;
    std::string script;
    std::vector<std::string> messages;
    Received::Kind ending;
  };
  // Steps on login play ahead of the server's own login messages, so a drop there leaves the
  // client with no message at all. The last case also shows that raw bytes are not held to the
  // decoder check made for named messages: the server starts with a frame its client cannot read.
  const std::vector<Case> cases{
      {"a login refused although its token was good",
       "on login: send LoginError\non login: close\n",
       {"LoginError"},
       Received::Kind::CleanEnd},
      {"the connection dropped without close-notify",
       "on login: drop\n",
       {},
       Received::Kind::AbruptEnd},
      {"a frame the client cannot read",
       "on login: send raw 01 00 27\n",
       {},
       Received::Kind::BadFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A script is fixed when the server starts, so every case needs a server of its own.
    RunningServer server(ServerSetup{.outdated = false, .script = c.script});
    GameClient client(server);
    client.send(cl::client::Login{game_token(server)});
    for (const std::string& kind : c.messages) {
      EXPECT_EQ(client.next_message().kind_name(), kind);
    }
    // A clean end, an abrupt one and an unreadable frame are different kinds here, so a drop that
    // said goodbye properly would fail.
    EXPECT_EQ(client.next().kind, c.ending);
  }
}

}  // namespace
