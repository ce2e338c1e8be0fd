// The frame loop's side of a connection, driven on a bare world: the
// hold-back of messages until the player is described, the end of the link,
// sending requests and the logout request.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ecs/world.hpp>
#include <engine/tasks/channel.hpp>
#include <engine/time/time.hpp>

#include "network/events.hpp"
#include "network/session.hpp"
#include "network/systems.hpp"
#include "support/log_capture.hpp"

namespace {

using network::messages::ClientMessage;
using network::messages::ServerMessage;
using network::systems::ConnectionState;
namespace server = network::messages::server;
namespace client = network::messages::client;
namespace events = network::events;
namespace systems = network::systems;
using support::LogCapture;

// Returns the variant type rather than TextMessage, so that different kinds of message can stand
// in one list of arrivals. The helpers below do the same.
ServerMessage text(std::string t) {
  server::TextMessage m;
  m.text = std::move(t);
  return m;
}
ServerMessage player(std::string name) {
  server::DescribePlayer p;
  p.name = std::move(name);
  return p;
}
ClientMessage say(std::string words) {
  client::Say say;
  say.message = std::move(words);
  return say;
}
ServerMessage login_error() { return server::LoginError{}; }
ServerMessage pong() { return server::Pong{}; }

// A world with a connection whose far ends the test holds, and a record of
// the events routed to observers, in the order they ran.
struct Link {
  engine::World world;
  std::vector<std::string> seen;

  // The capacity applies to both directions. It must be at least the number of messages a test
  // sends before the first frame, because send does not wait for room.
  explicit Link(std::size_t capacity = 64) {
    auto out = engine::channel<ClientMessage>(capacity);
    auto in = engine::channel<ServerMessage>(capacity);
    // A channel is a pair of sender and receiver. The test keeps the sender of the incoming
    // channel and the receiver of the outgoing one, and the world gets the opposite ends, so the
    // test stands where the connection task would.
    server = std::move(in.first);
    requests = std::move(out.second);
    world.insert_resource(
        ConnectionState{.outgoing = std::move(out.first), .incoming = std::move(in.second)});

    world.add_observer<events::ShowTextMessage>(
        [this](engine::World&, engine::On<events::ShowTextMessage>& e) {
          seen.push_back("text " + e->text);
        });
    world.add_observer<events::SpawnPlayer>(
        [this](engine::World&, engine::On<events::SpawnPlayer>& e) {
          seen.push_back("player " + e->name);
        });
    world.add_observer<events::LoginError>(
        [this](engine::World&, engine::On<events::LoginError>&) { seen.push_back("login error"); });
    world.add_observer<events::ConnectionLost>(
        [this](engine::World&, engine::On<events::ConnectionLost>&) { seen.push_back("lost"); });
    // These are the real observers, so triggering a request in a test runs the code under test. No
    // clean-up observer is added here; tests that need one add it themselves.
    world.add_observer<systems::SendMessage>(systems::on_send_message);
    world.add_observer<systems::RequestLogout>(systems::on_request_logout);
  }

  // One frame of `receive_messages`: the events it routed.
  std::vector<std::string> frame() {
    // Clearing first keeps the events of separate frames apart. The flush is needed because
    // routing only queues triggers, and without it the observers would not have run yet.
    seen.clear();
    systems::receive_messages(world);
    world.flush();
    return seen;
  }

  // A failed ASSERT leaves only this helper, not the test that called it; the test is still marked
  // as failed.
  void send(ServerMessage m) { ASSERT_TRUE(server.try_send(std::move(m)).has_value()); }

  // The connection task's ends (placeholders until the constructor runs).
  engine::Sender<ServerMessage> server = engine::channel<ServerMessage>(1).first;
  // A Receiver gets its starting value from a throwaway channel, which the constructor replaces
  // before a test can use it.
  engine::Receiver<ClientMessage> requests = engine::channel<ClientMessage>(1).second;
};

using Frames = std::vector<std::vector<std::string>>;

// Each inner list of frames holds the events expected from one call of Link::frame. An empty list
// is a check as well: that frame must route nothing.
struct HoldBackCase {
  const char* name;
  std::vector<ServerMessage> arrivals;
  bool link_ends;  // the task drops its sending end after the arrivals
  Frames frames;
};

class HoldBack : public testing::TestWithParam<HoldBackCase> {};

TEST_P(HoldBack, RoutesInTheOrderTheGameNeeds) {
  const HoldBackCase& c = GetParam();
  Link link;
  for (const auto& m : c.arrivals) link.send(m);
  if (c.link_ends) {
    // Moving the sender into a local destroys it at the end of the block, which closes the
    // channel. Messages already sent stay in it for the frames to read.
    auto gone = std::move(link.server);
  }

  for (std::size_t i = 0; i < c.frames.size(); ++i)
    EXPECT_EQ(link.frame(), c.frames[i]) << "frame " << i + 1;
}

// In the first case A and B are held, the description arrives and goes out ahead of them, and the
// frame stops there, so C waits for the second frame. A login error passes held messages and ends
// its frame too, which is why the third case needs a second frame for the description. Once the
// player is described, a login error no longer ends the frame. A loss is reported only in a frame
// that finds the channel closed and empty, so messages read earlier in that frame push it to the
// next one.
INSTANTIATE_TEST_SUITE_P(
    Routing, HoldBack,
    testing::Values(HoldBackCase{"HeldUntilThePlayerIsDescribedThenBehindIt",
                                 {text("A"), text("B"), player("me"), text("C")},
                                 false,
                                 {{"player me", "text A", "text B"}, {"text C"}, {}}},
                    HoldBackCase{"LoginErrorPassesWhileTheRestWaits",
                                 {text("A"), login_error(), text("B")},
                                 false,
                                 {{"login error"}, {}, {}}},
                    HoldBackCase{"LoginErrorThenDescriptionReleasesAllHeld",
                                 {text("A"), login_error(), text("B"), player("me")},
                                 false,
                                 {{"login error"}, {"player me", "text A", "text B"}}},
                    HoldBackCase{"NothingHeldOnceDescribed",
                                 {player("me"), text("A"), login_error(), text("B")},
                                 false,
                                 {{"player me"}, {"text A", "login error", "text B"}}},
                    HoldBackCase{"PingAnswersAreDropped",
                                 {player("me"), pong(), text("A"), pong()},
                                 false,
                                 {{"player me"}, {"text A"}}},
                    HoldBackCase{"ClosedChannelIsDrainedBeforeTheLoss",
                                 {player("me"), text("A")},
                                 true,
                                 {{"player me"}, {"text A"}, {"lost"}}},
                    HoldBackCase{"ClosedAndEmptyIsLostAtOnce", {}, true, {{"lost"}}},
                    HoldBackCase{"HeldMessagesAreLostWithTheLink",
                                 {text("A"), text("B")},
                                 true,
                                 {{}, {"lost"}}}),
    [](const testing::TestParamInfo<HoldBackCase>& info) { return std::string(info.param.name); });

TEST(Routing, EventCarriesTheMessageFieldsUnchanged) {
  engine::World world;
  server::DescribeMap map;
  map.center = {100, 200, 7};
  map.floor = 3;
  map.tiles.resize(3);
  map.tiles[1][0] = network::messages::ItemEntry{items::item::ItemId{42}, 3};
  // Copied before the move below, which leaves map unusable for comparison.
  const server::DescribeMap sent = map;
  std::vector<server::DescribeMap> got;
  world.add_observer<events::DescribeMap>(
      [&](engine::World&, engine::On<events::DescribeMap>& e) { got.push_back(e.event()); });

  // The event is queued on the world's commands, so observers run at the flush and not inside
  // route_event.
  events::route_event(std::move(map), world.commands());
  EXPECT_TRUE(got.empty()) << "routing only queues the trigger";
  world.flush();

  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], sent);
}

TEST(Routing, ServerThatNeverDescribesThePlayerLosesTheConnection) {
  LogCapture logs;
  // The extra room lets the channel take one message more than the limit; otherwise try_send would
  // fail before the hold-back limit was reached.
  Link link(systems::kMaxHeldMessages + 8);
  // The loop includes its upper bound and so sends 4097 messages against a limit of 4096.
  for (std::size_t i = 0; i <= systems::kMaxHeldMessages; ++i) link.send(text("spam"));

  EXPECT_EQ(link.frame(), std::vector<std::string>{});
  // The frame that passes the limit routes nothing, and the loss comes one frame later, as it does
  // for a link closed from the other side.
  EXPECT_EQ(link.frame(), std::vector<std::string>{"lost"});
  EXPECT_EQ(logs.texts("network::systems", spdlog::level::err),
            std::vector<std::string>{"the server sent more than 4096 messages without describing "
                                     "the player; closing the connection"});
  // The task's end of the requests sees the connection gone.
  EXPECT_EQ(link.requests.try_recv().error(), engine::RecvError::Closed);
}

// Few messages, each heavy: the count alone would let them fill the memory.
TEST(Routing, ServerThatHoldsBackTooMuchBeforeThePlayerLosesTheConnection) {
  LogCapture logs;
  Link link;
  // Each text is 1 MiB, so 32 of them make up the 32 MiB budget named in the log line.
  const std::size_t heavy = std::size_t{1} << 20;
  const std::size_t fit = systems::kHeldBudget / heavy;
  // Makes sure the budget is what runs out here: if the count limit were reached first, the test
  // would pass through the wrong branch.
  ASSERT_LT(fit, systems::kMaxHeldMessages);
  // Sends 31 messages, which stay within the budget with 1 MiB to spare.
  for (std::size_t i = 0; i < fit - 1; ++i) link.send(text(std::string(heavy, 'x')));

  EXPECT_EQ(link.frame(), std::vector<std::string>{});
  EXPECT_TRUE(logs.texts("network::systems", spdlog::level::err).empty());

  // Two more bring the held text to 33 MiB. The first 31 were read in an earlier frame, so the
  // total has to carry over from frame to frame.
  for (int i = 0; i < 2; ++i) link.send(text(std::string(heavy, 'x')));
  EXPECT_EQ(link.frame(), std::vector<std::string>{});
  EXPECT_EQ(link.frame(), std::vector<std::string>{"lost"});
  EXPECT_EQ(logs.texts("network::systems", spdlog::level::err),
            std::vector<std::string>{"the server sent more than 32 MiB of messages without "
                                     "describing the player; closing the connection"});
  EXPECT_EQ(link.requests.try_recv().error(), engine::RecvError::Closed);
}

TEST(Sending, RequestsReachTheTaskInOrder) {
  Link link;
  // There is no flush before the channel is read: on_send_message puts the request into the
  // channel during the trigger, which also fixes the order.
  link.world.trigger(systems::SendMessage{client::GetPlayerPosition{}});
  link.world.trigger(systems::SendMessage{say("hi")});

  EXPECT_EQ(link.requests.try_recv().value(), ClientMessage(client::GetPlayerPosition{}));
  EXPECT_EQ(link.requests.try_recv().value(), say("hi"));
}

TEST(Sending, WithoutAConnectionIsDroppedSilently) {
  LogCapture logs;
  engine::World world;
  world.add_observer<systems::SendMessage>(systems::on_send_message);
  world.add_observer<systems::RequestLogout>(systems::on_request_logout);

  world.trigger(systems::SendMessage{client::Logout{}});
  world.trigger(systems::RequestLogout{});
  world.flush();

  EXPECT_EQ(logs.all(), "");
  // Without a connection there is nothing to wait for, so the logout is not remembered either.
  EXPECT_FALSE(world.has_resource<systems::LogoutRequested>());
}

// A stalled frame loop may queue dozens of requests after the link ended;
// the end is logged where it happened, and the dropped requests once.
TEST(Sending, AfterTheTaskEndedRequestsLogOneLineInAll) {
  LogCapture logs;
  Link link;
  { auto gone = std::move(link.requests); }

  // With the logout that follows, this makes 56 requests. The channel has room for 64, so they
  // fail because the receiver is gone and not because the channel is full.
  for (int i = 0; i < 55; ++i)
    link.world.trigger(systems::SendMessage{client::GetPlayerPosition{}});
  link.world.trigger(systems::SendMessage{client::Logout{}});

  EXPECT_EQ(logs.texts("network::systems", spdlog::level::err),
            std::vector<std::string>{"Error sending client message: sending into a closed "
                                     "channel; further requests are dropped"});
}

TEST(Sending, TaskThatTakesNothingCountsAsLostInsteadOfFreezingTheFrame) {
  LogCapture logs;
  Link link(systems::kChannelCapacity);
  // Fills the channel exactly. These requests still fit, so none of them may wait or log.
  for (std::size_t i = 0; i < systems::kChannelCapacity; ++i) {
    link.world.trigger(systems::SendMessage{client::GetPlayerPosition{}});
  }
  EXPECT_TRUE(logs.all().empty());

  link.world.trigger(systems::SendMessage{client::Logout{}});  // waits, then gives up

  EXPECT_EQ(
      logs.texts("network::systems", spdlog::level::err),
      std::vector<std::string>{
          "Error sending client message: the connection took no request for 5 s; closing it"});
  // The test still holds the server's sending end, so this loss comes from the client giving up
  // and not from the channel being closed by the task.
  EXPECT_EQ(link.frame(), std::vector<std::string>{"lost"});
}

TEST(Logout, SecondRequestRestartsTheTwoSeconds) {
  using namespace std::chrono_literals;
  Link link;
  link.world.insert_resource(engine::Time{});
  link.world.add_observer<events::ConnectionLost>(systems::on_connection_lost_cleanup);
  // One frame of the two systems at time `t`: whether the request is still there.
  auto advance_to = [&](std::chrono::nanoseconds t) {
    // The time is absolute, counted from the start, not a step added to the last one.
    link.world.res_mut<engine::Time>().edit().update(t);
    // The clean-up removes ConnectionState once the loss is reported, so later frames skip
    // receiving. Receiving runs before the expiry, and so a link closed by the expiry is noticed
    // only in the next frame.
    if (link.world.has_resource<ConnectionState>()) systems::receive_messages(link.world);
    systems::expire_logout_request(link.world);
    link.world.flush();
    return link.world.has_resource<systems::LogoutRequested>();
  };

  link.world.trigger(systems::RequestLogout{});
  ASSERT_TRUE(link.world.has_resource<systems::LogoutRequested>());
  EXPECT_TRUE(advance_to(1500ms));
  // Made at 1500 ms, so the new end is 3500 ms.
  link.world.trigger(systems::RequestLogout{});
  EXPECT_TRUE(advance_to(2500ms)) << "the first request alone would have expired at 2 s";
  EXPECT_TRUE(advance_to(3400ms));
  // Both requests were sent to the server: the second restarts the time but is not swallowed by
  // the first.
  EXPECT_EQ(link.requests.try_recv().value(), ClientMessage(client::Logout{}));
  EXPECT_EQ(link.requests.try_recv().value(), ClientMessage(client::Logout{}));
  EXPECT_EQ(link.requests.try_recv().error(), engine::RecvError::Empty)
      << "the link is open while the request lasts";

  // The server has not closed the link when the time is up: the client
  // does, and the request lasts until the end of the link is reported.
  EXPECT_TRUE(advance_to(3500ms));
  // Both logout messages were taken out above, so Closed here means that the expiry dropped the
  // client's sending end.
  EXPECT_EQ(link.requests.try_recv().error(), engine::RecvError::Closed);
  // advance_to does not clear the record, so this covers all frames so far.
  EXPECT_EQ(link.seen, std::vector<std::string>{});
  // The clock stands still; this call only supplies the next frame, in which receive_messages
  // finds the link closed and the clean-up observer removes the connection.
  EXPECT_TRUE(advance_to(3500ms));
  EXPECT_EQ(link.seen, std::vector<std::string>{"lost"});
  EXPECT_FALSE(link.world.has_resource<ConnectionState>());
  // With the connection gone and the time up, the expiry can drop the request at last.
  EXPECT_FALSE(advance_to(3500ms));
}

// A lost link or an outdated client takes only the connection and leaves the credentials and the
// logout request, while the end of the session removes all three. The last case checks that the
// session can still be cleaned up after the connection has already gone.
TEST(Cleanup, EachEndOfTheConnectionRemovesWhatItOwns) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*end)(engine::World&);
    bool connection, credentials, logout;  // what is left afterwards
  };
  const Case cases[] = {
      {"lost link", [](engine::World& w) { w.trigger(events::ConnectionLost{}); }, false, true,
       true},
      {"outdated client", [](engine::World& w) { w.trigger(events::ClientOutdated{}); }, false,
       true, true},
      {"session end",
       [](engine::World& w) {
         network::session::cleanup_session(w);
         // Runs any commands the clean-up left in the queue before the checks look at the world.
         w.flush();
       },
       false, false, false},
      {"lost link, then session end",
       [](engine::World& w) {
         w.trigger(events::ConnectionLost{});
         network::session::cleanup_session(w);
         w.flush();
       },
       false, false, false},
  };
  for (const Case& c : cases) {
    Link link;
    link.world.add_observer<events::ConnectionLost>(systems::on_connection_lost_cleanup);
    link.world.add_observer<events::ClientOutdated>(systems::on_client_outdated);
    link.world.insert_resource(systems::LoginCredentials{"token"});
    link.world.insert_resource(systems::LogoutRequested{});

    c.end(link.world);

    EXPECT_EQ(link.world.has_resource<ConnectionState>(), c.connection) << c.name;
    EXPECT_EQ(link.world.has_resource<systems::LoginCredentials>(), c.credentials) << c.name;
    EXPECT_EQ(link.world.has_resource<systems::LogoutRequested>(), c.logout) << c.name;
    // Removing the resource must also destroy the sender inside it, since a closed channel is what
    // the task can observe.
    EXPECT_EQ(link.requests.try_recv().error(), engine::RecvError::Closed)
        << c.name << ": the task must see the end";
  }
}

// A session may end before there was a connection or a logout request, and the clean-up must cope
// with both missing. The credentials still go.
TEST(Cleanup, SessionEndWithoutConnectionOrLogoutDoesNothingElse) {
  engine::World world;
  world.insert_resource(systems::LoginCredentials{"token"});
  network::session::cleanup_session(world);
  world.flush();
  EXPECT_FALSE(world.has_resource<systems::LoginCredentials>());
}

TEST(Cleanup, EveryOutdatedFindingIsLogged) {
  LogCapture logs;
  Link link;
  link.world.add_observer<events::ClientOutdated>(systems::on_client_outdated);
  // Both triggers are queued before the flush, so the second finding is handled after the first
  // has removed the connection. It has to be logged all the same.
  link.world.commands().trigger(events::ClientOutdated{});
  link.world.commands().trigger(events::ClientOutdated{});
  link.world.flush();

  const std::string line =
      "Client is outdated: the server sent game data this client does not have";
  EXPECT_EQ(logs.texts("network::systems", spdlog::level::err),
            (std::vector<std::string>{line, line}));
  EXPECT_FALSE(link.world.has_resource<ConnectionState>());
}

}  // namespace
