// A game connection end to end against a real TLS game server on the
// loopback interface: the frame loop's systems on a bare world, the
// connection task on the I/O pool, the server played by a script.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ecs/world.hpp>

#include "config.hpp"
#include "core/systems.hpp"
#include "game_server.hpp"
#include "network/connection.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "support/log_capture.hpp"
#include "support/test_pki.hpp"
#include "support/tls_server.hpp"

namespace {

using namespace std::chrono_literals;
using namespace game_server;
using network::messages::ClientMessage;
using network::systems::ConnectionState;
using support::LogCapture;
namespace client = network::messages::client;
namespace events = network::events;
namespace systems = network::systems;

// The client's side: a world with the network observers and a record of
// the routed events.
class Client {
 public:
  explicit Client(std::string server_address,
                  std::optional<systems::LinkDeadlines> deadlines = std::nullopt) {
    world.insert_resource(config::ClientConfig{.server_address = std::move(server_address),
                                               .site_url = "http://127.0.0.1:1",
                                               .extra_ca = support::TestPki::instance().ca_file()});
    if (deadlines) world.insert_resource(*deadlines);
    world.insert_resource(core::systems::PingState{});
    world.add_observer<systems::Connect>(systems::on_connect);
    world.add_observer<systems::SendMessage>(systems::on_send_message);
    world.add_observer<events::ConnectionLost>(systems::on_connection_lost_cleanup);
    world.add_observer<events::ShowTextMessage>(
        [this](engine::World&, engine::On<events::ShowTextMessage>& e) {
          record("text " + e->text);
        });
    world.add_observer<events::SpawnPlayer>(
        [this](engine::World&, engine::On<events::SpawnPlayer>& e) {
          record("player " + e->name);
        });
    world.add_observer<events::LoginError>(
        [this](engine::World&, engine::On<events::LoginError>&) { record("login error"); });
    world.add_observer<events::DescribeMap>(
        [this](engine::World&, engine::On<events::DescribeMap>&) { record("map"); });
    world.add_observer<events::ConnectionLost>(
        [this](engine::World&, engine::On<events::ConnectionLost>&) { record("lost"); });
  }

  // Waits for the connection task to end, so that its last log lines land
  // in this test and not in the next one.
  ~Client() {
    if (auto state = world.remove_resource<ConnectionState>()) wait_for_task_end(std::move(*state));
  }

  /// Drops the frame loop's ends as removing the resource does, and waits
  /// until the task has dropped its own.
  static bool wait_for_task_end(ConnectionState state) {
    { auto gone = std::move(state.outgoing); }
    return eventually([&] {
      auto next = state.incoming.try_recv();
      return !next && next.error() == engine::RecvError::Closed;
    });
  }

  void connect(std::string token) { world.trigger(systems::Connect{std::move(token)}); }
  void send(ClientMessage m) { world.trigger(systems::SendMessage{std::move(m)}); }

  /// Runs frames of `receive_messages` until `count` events were routed.
  bool pump_until(std::size_t count) {
    return eventually([&] {
      systems::receive_messages(world);
      world.flush();
      return seen.size() >= count;
    });
  }

  /// Runs frames of `receive_messages` until the loss of the link was routed.
  bool pump_until_lost() {
    return eventually([&] {
      systems::receive_messages(world);
      world.flush();
      return !seen.empty() && seen.back() == "lost";
    });
  }

  std::uint64_t ping() const { return world.res<core::systems::PingState>().value->load(); }

  engine::World world;
  std::vector<std::string> seen;

 private:
  void record(std::string what) { seen.push_back(std::move(what)); }
};

std::vector<std::string> lines_of(const LogCapture& logs, spdlog::level::level_enum level) {
  return logs.texts("network::systems", level);
}

std::size_t count_starting(const std::vector<std::string>& lines, std::string_view prefix) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.starts_with(prefix); });
}

TEST(Connection, LogsInFirstThenSendsRequestsInOrderWithoutLeakingTheToken) {
  LogCapture logs;
  GameServer server([](ServerSide& side, GameServer& self) {
    for (int i = 0; i < 3; ++i) self.take(side);
    self.take_until_closed(side);
  });
  Client client(server.address());

  client.connect("tok-SECRET-7731");
  client.send(client::GetPlayerPosition{});
  client::Say say;
  say.message = "hello";
  client.send(say);

  ASSERT_TRUE(eventually([&] { return server.frames().size() == 3; }));
  const std::vector<Body> expected{body_of(client::Login{"tok-SECRET-7731"}),
                                   body_of(client::GetPlayerPosition{}), body_of(say)};
  EXPECT_EQ(server.frames(), expected);
  const auto info = lines_of(logs, spdlog::level::info);
  EXPECT_EQ(count_starting(info, "sending msg: Login"), 1u);
  EXPECT_EQ(count_starting(info, "sending msg: GetPlayerPosition"), 1u);
  EXPECT_EQ(count_starting(info, "sending msg: Say"), 1u);
  EXPECT_EQ(logs.all().find("SECRET"), std::string::npos) << logs.all();
}

TEST(Connection, MeasuresTheRoundTripOfTheLatestPing) {
  LogCapture logs;
  GameServer server([](ServerSide& side, GameServer& self) {
    self.take(side);           // login
    side.send(pong());         // no ping outstanding: changes nothing
    side.send(login_error());  // marker
    self.take(side);
    self.take(side);  // two pings; the round trip runs from the second
    std::this_thread::sleep_for(30ms);
    side.send(pong());
    std::this_thread::sleep_for(500ms);
    side.send(pong());  // answers no ping any more
    side.send(login_error());
    self.take_until_closed(side);
  });
  Client client(server.address());
  client.connect("token");

  ASSERT_TRUE(client.pump_until(1));
  EXPECT_EQ(client.ping(), 0u);
  client.send(client::Ping{});
  client.send(client::Ping{});
  ASSERT_TRUE(client.pump_until(2));

  EXPECT_GE(client.ping(), 30'000u);
  EXPECT_LT(client.ping(), 500'000u) << "the second answer must not be timed";
  EXPECT_EQ(client.seen, (std::vector<std::string>{"login error", "login error"}))
      << "answers are not routed";
  const auto info = lines_of(logs, spdlog::level::info);
  EXPECT_EQ(count_starting(info, "sending msg: Ping"), 0u);
  EXPECT_EQ(count_starting(info, "receiveing msg: Pong"), 0u);
}

struct EndingCase {
  const char* name;
  std::function<void(ServerSide&)> end;
  std::vector<std::string> errors;
};

class Ending : public testing::TestWithParam<EndingCase> {};

TEST_P(Ending, MessagesBeforeTheEndArriveThenTheLossIsReported) {
  const EndingCase& c = GetParam();
  LogCapture logs;
  GameServer server([&c](ServerSide& side, GameServer& self) {
    self.take(side);
    side.send(describe_player("me"));
    side.send(text_message("last words"));
    c.end(side);
  });
  Client client(server.address());
  client.connect("token");

  ASSERT_TRUE(client.pump_until(3)) << logs.all();
  EXPECT_EQ(client.seen, (std::vector<std::string>{"player me", "text last words", "lost"}));
  EXPECT_EQ(lines_of(logs, spdlog::level::err), c.errors);
  const auto info = lines_of(logs, spdlog::level::info);
  EXPECT_EQ(count_starting(info, "receiveing msg: DescribePlayer"), 1u);
  EXPECT_EQ(count_starting(info, "receiveing msg: TextMessage { text: \"last words\""), 1u);
  EXPECT_EQ(info.back(), "loop ended");
  EXPECT_EQ(count_starting(info, "the server closed the link"), c.errors.empty() ? 1u : 0u)
      << "every end names its cause once";
  EXPECT_FALSE(client.world.has_resource<ConnectionState>());
}

INSTANTIATE_TEST_SUITE_P(
    Connection, Ending,
    testing::Values(
        EndingCase{"CleanClose", [](ServerSide& s) { s.connection().close_notify(); }, {}},
        EndingCase{"CloseWithoutCloseNotify",
                   [](ServerSide& s) { s.connection().close_abruptly(); },
                   {"Error reading from server: Read error"}},
        EndingCase{"FrameCutOffByACleanClose",
                   [](ServerSide& s) {
                     s.send_raw(Body{10, 0, 7, 1});
                     s.connection().close_notify();
                   },
                   {"Error reading from server: Read error"}},
        EndingCase{"UnknownOpcode",
                   [](ServerSide& s) {
                     s.send(op(200));
                     s.send(text_message("never routed"));
                   },
                   {"Error reading from server: Wrong sequence"}},
        EndingCase{"FieldsShorterThanTheirLayout",
                   [](ServerSide& s) { s.send(op(23).u8(1)); },
                   {"Error reading from server: Payload ended mid-field"}}),
    [](const testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

TEST(Connection, RemovingTheStateEndsTheTaskQuietly) {
  LogCapture logs;
  std::atomic<bool> client_closed{false};
  GameServer server([&](ServerSide& side, GameServer& self) {
    self.take_until_closed(side);
    client_closed = true;
  });
  Client client(server.address());
  client.connect("token");
  ASSERT_TRUE(eventually([&] { return server.frames().size() == 1; }));

  client.send(client::GetPlayerPosition{});
  auto state = client.world.remove_resource<ConnectionState>();
  ASSERT_TRUE(state.has_value());
  ASSERT_TRUE(Client::wait_for_task_end(std::move(*state)));

  EXPECT_TRUE(eventually([&] { return client_closed.load(); })) << "the socket must close";
  EXPECT_EQ(server.frames().size(), 2u) << "a request queued before the end is still written";
  EXPECT_EQ(lines_of(logs, spdlog::level::err), std::vector<std::string>{});
  const auto info = lines_of(logs, spdlog::level::info);
  EXPECT_EQ(count_starting(info, "the game closed the link"), 1u);
  EXPECT_EQ(info.back(), "loop ended");
}

TEST(Connection, SecondConnectReplacesTheFirstConnection) {
  LogCapture logs;
  std::atomic<int> closed{0};
  GameServer server([&](ServerSide& side, GameServer& self) {
    self.take_until_closed(side);
    ++closed;
  });
  Client client(server.address());

  client.connect("first");
  ASSERT_TRUE(eventually([&] { return server.frames().size() == 1; }));
  client.connect("second");

  ASSERT_TRUE(eventually([&] { return closed.load() == 1 && server.frames().size() == 2; }));
  EXPECT_EQ(server.frames()[1], body_of(client::Login{"second"}));
  EXPECT_TRUE(eventually(
      [&] { return count_starting(lines_of(logs, spdlog::level::info), "loop ended") == 1; }));
  EXPECT_EQ(lines_of(logs, spdlog::level::err), std::vector<std::string>{});
  client.send(client::GetPlayerPosition{});
  EXPECT_TRUE(eventually([&] { return server.frames().size() == 3; }))
      << "the new connection carries requests";
}

TEST(Connection, UnreachableServerIsReportedAsALostConnection) {
  std::string closed_port;
  {
    support::TlsTestServer gone([](support::ServerConnection&) {});
    closed_port = gone.address("127.0.0.1");
  }
  struct Case {
    std::string address;
    std::string error_prefix;
  };
  const Case cases[] = {
      {"localhost", "could not connect to localhost: localhost is not host:port"},
      {closed_port, "could not connect to " + closed_port + ": "},
  };
  for (const Case& c : cases) {
    LogCapture logs;
    Client client(c.address);
    client.connect("token");

    ASSERT_TRUE(client.pump_until(1)) << c.address;
    EXPECT_EQ(client.seen, std::vector<std::string>{"lost"}) << c.address;
    const auto errors = lines_of(logs, spdlog::level::err);
    EXPECT_EQ(count_starting(errors, c.error_prefix), 1u) << logs.all();
    EXPECT_LE(errors.size(), 2u) << "at most \"Connection failed\" besides: " << logs.all();
  }
}

// A server that stops taking part cannot hold the connection, or the I/O
// thread under it, for longer than the step's deadline: the task ends, its
// socket closes, and the game learns of it as a lost connection.
TEST(Connection, SilentServerEndsTheLinkAtTheStepsDeadline) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    support::TlsServerOptions options;
    GameServer::Script script;
    systems::LinkDeadlines deadlines;
    bool flood;         // whether the client keeps sending until the link ends
    bool ping;          // whether the client pings until the link ends
    std::string error;  // {} stands for the server address
    std::vector<std::string> seen{"lost"};
  };
  const Case cases[] = {
      {"accepts and never answers",
       {.silent_before_handshake = true},
       {},
       {.handshake = milliseconds(200), .description = kPatience, .write = kPatience},
       false,
       false,
       "could not connect to {}: the TLS handshake did not finish within 200 ms"},
      {"never describes the player",
       {},
       [](ServerSide& side, GameServer& self) { self.take_until_closed(side); },
       {.handshake = kPatience, .description = milliseconds(200), .write = kPatience},
       false,
       false,
       "the server did not describe the player within 200 ms"},
      {"never reads",
       {},
       [](ServerSide& side, GameServer&) { side.connection().wait_until_closed(); },
       {.handshake = kPatience, .description = kPatience, .write = milliseconds(200)},
       true,
       false,
       "Error writing to server: the server took no data for 200 ms"},
      {"falls silent in the game",
       {},
       [](ServerSide& side, GameServer& self) {
         self.take(side);
         side.send(describe_player("me"));
         side.connection().wait_until_closed();
       },
       {.handshake = kPatience,
        .description = kPatience,
        .write = kPatience,
        .silence = milliseconds(200)},
       false,
       true,
       "the server sent no message for 200 ms after a ping",
       {"player me", "lost"}},
      {"trickles a frame a byte at a time",
       {},
       [](ServerSide& side, GameServer& self) {
         self.take(side);
         side.send(describe_player("me"));
         side.send_raw(Body{0xFF, 0xFF});  // a frame of 65,535 bytes, never finished
         for (int i = 0; i < 1000; ++i) {
           if (!side.connection().write_all(std::string_view("x"))) break;
           std::this_thread::sleep_for(50ms);
         }
         side.connection().wait_until_closed();
       },
       {.handshake = kPatience,
        .description = kPatience,
        .write = kPatience,
        .silence = milliseconds(200)},
       false,
       true,
       "the server sent no message for 200 ms after a ping",
       {"player me", "lost"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture logs;
    std::atomic<int> closed{0};
    GameServer server(
        [&](ServerSide& side, GameServer& self) {
          c.script(side, self);
          ++closed;
        },
        c.options);
    Client client(server.address(), c.deadlines);
    client.connect("token");

    client::Say say;
    say.message = std::string(30'000, 'x');
    const bool ended = eventually([&] {
      if (c.flood && client.world.has_resource<ConnectionState>()) client.send(say);
      if (c.ping && !client.seen.empty() && client.world.has_resource<ConnectionState>())
        client.send(client::Ping{});
      systems::receive_messages(client.world);
      client.world.flush();
      return !client.seen.empty() && client.seen.back() == "lost";
    });
    ASSERT_TRUE(ended) << logs.all();
    EXPECT_EQ(client.seen, c.seen);
    const auto errors = lines_of(logs, spdlog::level::err);
    EXPECT_EQ(count_starting(errors, fmt::format(fmt::runtime(c.error), server.address())), 1u)
        << logs.all();
    // A peer that reads nothing cannot see the close behind the unsent
    // bytes; there the closed channel is the proof that the task is gone.
    if (!c.options.silent_before_handshake && !c.flood) {
      EXPECT_TRUE(eventually([&] { return closed.load() == 1; }))
          << "the client's socket must close";
    }
  }
}

// Once the player is described the server may stay quiet for longer than
// the other steps' deadlines: reads in the game have only the silence one.
TEST(Connection, QuietServerInTheGameKeepsTheLink) {
  constexpr auto kDeadline = std::chrono::milliseconds(100);
  LogCapture logs;
  std::atomic<bool> speak{false};
  GameServer server([&](ServerSide& side, GameServer& self) {
    self.take(side);
    side.send(describe_player("me"));
    eventually([&] { return speak.load(); });
    side.send(text_message("after the quiet"));
    self.take_until_closed(side);
  });
  Client client(server.address(), systems::LinkDeadlines{kDeadline, kDeadline, kDeadline});
  client.connect("token");
  ASSERT_TRUE(client.pump_until(1));

  // The quiet spell itself is what is tested: several deadlines long.
  std::this_thread::sleep_for(5 * kDeadline);
  speak = true;
  ASSERT_TRUE(client.pump_until(2)) << logs.all();
  EXPECT_EQ(client.seen, (std::vector<std::string>{"player me", "text after the quiet"}));
  EXPECT_EQ(lines_of(logs, spdlog::level::err), std::vector<std::string>{});
}

// A server that answers every ping `late` after it came, and a request for
// the player's position with a text.
GameServer::Script answering_pings(std::chrono::milliseconds late) {
  return [late](ServerSide& side, GameServer& self) {
    self.take(side);
    side.send(describe_player("me"));
    while (auto frame = self.take(side)) {
      if (*frame == body_of(client::Ping{})) {
        if (late.count() > 0) std::this_thread::sleep_for(late);
        side.send(pong());
      }
      if (*frame == body_of(client::GetPlayerPosition{})) side.send(text_message("still here"));
    }
  };
}

// After whatever the test did to the link, a request still gets its answer
// and nothing was logged as an error.
void expect_link_kept(Client& client, const LogCapture& logs) {
  client.send(client::GetPlayerPosition{});
  ASSERT_TRUE(client.pump_until(2)) << logs.all();
  EXPECT_EQ(client.seen, (std::vector<std::string>{"player me", "text still here"}));
  EXPECT_EQ(lines_of(logs, spdlog::level::err), std::vector<std::string>{});
}

// Pings the server every `every` for `span`, taking in its answers as the
// frame loop would.
void ping_for(Client& client, std::chrono::milliseconds span, std::chrono::milliseconds every) {
  const auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    client.send(client::Ping{});
    systems::receive_messages(client.world);
    client.world.flush();
    std::this_thread::sleep_for(every);
  }
}

// A live server answers the pings, so however long the game lasts the
// silence deadline never cuts it off.
TEST(Connection, ServerThatAnswersPingsOutlastsTheSilenceDeadline) {
  constexpr auto kSilence = std::chrono::milliseconds(200);
  LogCapture logs;
  GameServer server(answering_pings(std::chrono::milliseconds(0)));
  Client client(server.address(), systems::LinkDeadlines{.silence = kSilence});
  client.connect("token");
  ASSERT_TRUE(client.pump_until(1));

  // The span itself is what is tested: five deadlines, a ping every quarter.
  ping_for(client, 5 * kSilence, kSilence / 4);
  expect_link_kept(client, logs);
}

// A slow server answers every ping, if late: a third of the deadline late
// here, as a server answering 25 s late against the game's 30 s.
TEST(Connection, ServerThatAnswersPingsLateKeepsTheLink) {
  constexpr auto kSilence = std::chrono::milliseconds(1500);
  LogCapture logs;
  GameServer server(answering_pings(kSilence / 3));
  Client client(server.address(), systems::LinkDeadlines{.silence = kSilence});
  client.connect("token");
  ASSERT_TRUE(client.pump_until(1));

  // The span itself is what is tested: two deadlines, a ping every sixth.
  ping_for(client, 2 * kSilence, kSilence / 6);
  expect_link_kept(client, logs);
}

// Pings come from the frame loop: while it stalls none go out, and a server
// that only answers stays quiet. That quiet is the client's own doing and
// does not end the link.
TEST(Connection, FrameLoopThatStallsFindsTheLinkStillThere) {
  constexpr auto kSilence = std::chrono::milliseconds(200);
  LogCapture logs;
  GameServer server(answering_pings(std::chrono::milliseconds(0)));
  Client client(server.address(), systems::LinkDeadlines{.silence = kSilence});
  client.connect("token");
  ASSERT_TRUE(client.pump_until(1));
  client.send(client::Ping{});

  // The stall itself is what is tested: five deadlines without a frame.
  std::this_thread::sleep_for(5 * kSilence);
  client.send(client::Ping{});
  expect_link_kept(client, logs);
}

// The server cuts the link while the client is in the middle of writing to
// it and the frame loop keeps sending: the log names why the link ended,
// once, and the requests sent after the end add one line in all.
TEST(Connection, LinkResetWhileWritingLogsItsCauseOnce) {
  LogCapture logs;
  GameServer server([](ServerSide& side, GameServer& self) {
    self.take(side);
    side.send(describe_player("me"));
    // Reads nothing more, so the client's writes fill the socket and wait;
    // then closes with the unread bytes, which resets the connection.
    std::this_thread::sleep_for(500ms);
    side.connection().close_abruptly();
  });
  Client client(server.address());
  client.connect("token");
  ASSERT_TRUE(client.pump_until(1));

  client::Say say;
  say.message = std::string(30'000, 'x');
  ASSERT_TRUE(eventually([&] {
    // A stalled frame loop: many requests between two looks at the link.
    for (int i = 0; i < 20 && client.world.has_resource<ConnectionState>(); ++i) client.send(say);
    systems::receive_messages(client.world);
    client.world.flush();
    return client.seen.back() == "lost";
  })) << logs.all();

  const auto errors = lines_of(logs, spdlog::level::err);
  EXPECT_EQ(count_starting(errors, "Error writing to server: ") +
                count_starting(errors, "Error reading from server: "),
            1u)
      << logs.all();
  EXPECT_LE(count_starting(errors, "Error sending client message: "), 1u) << logs.all();
  EXPECT_EQ(lines_of(logs, spdlog::level::info).back(), "loop ended");
}

// An empty map: small on the wire, heavy once decoded, so a few thousand
// of them fill the incoming channel's budget.
wire::Bytes empty_map() {
  return op(2).pos(100, 100, 7).u8(7).repeat(252, wire::Bytes{}.end_of_items());
}

std::size_t empty_map_weight() {
  network::messages::server::DescribeMap map;
  map.tiles.resize(252);
  return systems::message_weight(network::messages::ServerMessage(std::move(map)));
}

// How many empty maps the incoming channel takes once it is empty.
std::size_t maps_that_fit() { return systems::kIncomingBudget / empty_map_weight(); }

// A peer that describes the player, waits for the test's go, sends `flood`
// empty maps and then plays `rest` of its script.
struct FloodingServer {
  std::atomic<bool> go{false};
  GameServer server;  // last: its script reads `go`

  FloodingServer(std::size_t flood, std::function<void(ServerSide&, GameServer&)> rest)
      : server([this, flood, rest = std::move(rest)](ServerSide& side, GameServer& self) {
          self.take(side);
          side.send(describe_player("me"));
          eventually([&] { return go.load(); });
          for (std::size_t i = 0; i < flood; ++i) side.send(empty_map());
          rest(side, self);
        }) {}
};

// The server floods the client while the frame loop, busy sending, has not
// drained anything yet: once the channel holds all it may, the next message
// waits inside the task, which reads no further frame but still takes the
// requests, so neither side waits on the other.
TEST(Connection, FullIncomingChannelNeitherReadsOnNorBlocksRequests) {
  const std::size_t fit = maps_that_fit();
  const std::size_t flood = fit + fit / 2;
  constexpr int kRequests = 8;
  LogCapture logs;
  FloodingServer peer(flood, [&](ServerSide& side, GameServer& self) {
    for (int i = 0; i < kRequests; ++i) self.take(side);
    self.take_until_closed(side);
  });
  GameServer& server = peer.server;
  Client client(server.address());
  client.connect("token");
  ASSERT_TRUE(client.pump_until(1));
  peer.go = true;

  auto received = [&] {
    return count_starting(lines_of(logs, spdlog::level::info), "receiveing msg: DescribeMap");
  };
  ASSERT_TRUE(eventually([&] { return received() == fit + 1; })) << received() << " of " << flood;
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(received(), fit + 1) << "nothing more is read while the channel is full";

  for (int i = 0; i < kRequests; ++i) client.send(client::GetPlayerPosition{});
  EXPECT_TRUE(eventually([&] { return server.frames().size() == 1 + kRequests; }));
  EXPECT_EQ(lines_of(logs, spdlog::level::err), std::vector<std::string>{});

  ASSERT_TRUE(client.pump_until(1 + flood));
  EXPECT_EQ(client.seen.size(), 1 + flood) << "every map once, nothing else";
  EXPECT_EQ(std::count(client.seen.begin(), client.seen.end(), "map"),
            static_cast<std::ptrdiff_t>(flood));
}

// While the task reads nothing because the frame loop has not taken what it
// holds, the server's silence does not count: a frame loop that stalls for
// longer than the silence deadline finds the link still there.
TEST(Connection, TimeWithoutRoomIsNotTheServersSilence) {
  // Long enough that a loaded machine answers the one request within it.
  constexpr auto kSilence = std::chrono::milliseconds(1500);
  const std::size_t flood = maps_that_fit() + 1;  // the last one waits in the task
  LogCapture logs;
  // Then silent, but for the answer to one request.
  FloodingServer peer(flood, [](ServerSide& side, GameServer& self) {
    while (auto frame = self.take(side)) {
      if (*frame == body_of(client::GetPlayerPosition{})) side.send(text_message("answer"));
    }
  });
  Client client(peer.server.address(), systems::LinkDeadlines{.silence = kSilence});
  client.connect("token");
  ASSERT_TRUE(client.pump_until(1));
  peer.go = true;
  ASSERT_TRUE(eventually([&] {
    return count_starting(lines_of(logs, spdlog::level::info), "receiveing msg: DescribeMap") ==
           flood;
  }));

  // A ping the server cannot answer before the task reads again.
  client.send(client::Ping{});
  // The stall itself is what is tested: three deadlines long.
  std::this_thread::sleep_for(3 * kSilence);
  ASSERT_TRUE(client.pump_until(1 + flood));
  client.send(client::GetPlayerPosition{});
  ASSERT_TRUE(client.pump_until(2 + flood)) << logs.all();
  EXPECT_EQ(client.seen.back(), "text answer");
  EXPECT_EQ(lines_of(logs, spdlog::level::err), std::vector<std::string>{});

  // Silent from here on: the deadline runs again from the next ping.
  client.send(client::Ping{});
  ASSERT_TRUE(client.pump_until_lost());
  EXPECT_EQ(lines_of(logs, spdlog::level::err),
            std::vector<std::string>{"the server sent no message for 1500 ms after a ping"});
}

}  // namespace
