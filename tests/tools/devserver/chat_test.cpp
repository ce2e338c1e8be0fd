// The game server's chat: the channel list, private conversations with the
// neighbour by the spawn, and the rounds of chatter.
#include "tools/devserver/game/chat.hpp"
#include "tools/devserver/game/world.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_client.hpp"
#include "running_server.hpp"

namespace {

using devserver_test::game_token;
using devserver_test::GameClient;
using devserver_test::RunningServer;
namespace cl = network::messages;
namespace dp = devserver::protocol;
using core::text::ChatMessageType;
using core::text::SayTarget;
using devserver::game::chat::Chatter;

// Runs over a real connection, so the client has to log in before it sends any chat request.
TEST(GameServerChat, ListsChannelsAndTalksPrivatelyWithTheNeighbour) {
  RunningServer server;
  GameClient client(server);
  client.log_in(game_token(server));

  client.send(cl::client::RequestChannels{});
  EXPECT_EQ(client.expect<cl::server::ChannelList>().channels,
            (std::vector<cl::ChannelEntry>{{1, "Trade"}, {2, "Help"}, {3, "Rumours"}}));
  // The name is matched without regard to case, and the reply carries the server's own spelling,
  // which the client can show as the title.
  client.send(cl::client::OpenPmChat{"old BRAM"});
  EXPECT_EQ(client.expect<cl::server::PrivateChatOpened>().name, "Old Bram");
  // An unknown name opens no conversation; the player gets a server text message instead.
  client.send(cl::client::OpenPmChat{"Nobody"});
  EXPECT_EQ(client.expect<cl::server::TextMessage>().message_type,
            core::text::TextMessageType::ServerMessage);
  client.send(cl::client::Say{"hello", SayTarget{SayTarget::Player{"Old Bram"}}});
  const auto answer = client.expect<cl::server::ChatMessage>();
  EXPECT_EQ(answer.author, "Old Bram");
  EXPECT_EQ(answer.message_type, ChatMessageType::Private);
  // Checks only that the reply quotes the player's words, so the rest of the sentence can change
  // freely.
  EXPECT_NE(answer.text.find("hello"), std::string::npos);
}

// Drives Chatter directly, without a server or a connection, so that each call to next_round is
// exactly one round.
TEST(GameServerChat, ChatterSpeaksNearbyTalksInJoinedChannelsAndWritesOnce) {
  Chatter chatter;
  const auto request = [&](dp::ClientMessage m) { return chatter.answer(m); };
  request(dp::client::OpenChannel{2});
  request(dp::client::OpenChannel{3});
  // Channel 3 is joined and left again, so of the three requests for real channels only channel 2
  // may show up in the rounds.
  request(dp::client::CloseChannel{3});
  request(dp::client::OpenChannel{99});  // not a channel of this server
  // The player by the spawn sees the neighbour, who speaks every fifth round.
  std::vector<std::vector<std::string>> rounds;
  for (int i = 0; i < 6; ++i) {
    std::vector<std::string> kinds;
    for (const auto& m : chatter.next_round(devserver::game::world::kSpawn)) {
      const auto& line = std::get<dp::server::ChatMessage>(m);
      // Shortens a line to its type, an @ if it has a position, and the channel number if it
      // belongs to a channel: "Local@" or "Channel2".
      kinds.push_back(
          std::string(dp::name_of(line.message_type)) + (line.position ? "@" : "") +
          (line.message_type == dp::ChatType::Channel ? std::to_string(line.channel) : ""));
    }
    rounds.push_back(kinds);
  }
  const std::vector<std::string> speech{"Local@", "Channel2"};
  const std::vector<std::string> quiet{"Channel2"};
  const std::vector<std::string> with_private{"Channel2", "Private"};
  // The neighbour speaks in rounds 0 and 5, the private message comes in round 1 alone, and
  // channel 2 talks in all six.
  EXPECT_EQ(rounds, (std::vector<std::vector<std::string>>{speech, with_private, quiet, quiet,
                                                           quiet, speech}));
  // He speaks where he stands, and a player who cannot see him does not hear him.
  Chatter again;
  // A new Chatter starts again at round 0, in which the neighbour speaks, and has joined no
  // channel.
  const auto near = again.next_round(devserver::game::world::kSpawn);
  // Stops the test here, because front() on an empty vector is undefined.
  ASSERT_FALSE(near.empty());
  EXPECT_EQ(std::get<dp::server::ChatMessage>(near.front()).position,
            devserver::game::chat::kNeighbourAt);
  Chatter far;
  // Also a first round with no channel joined, so an empty result means that the neighbour's
  // speech was held back for distance.
  EXPECT_TRUE(far.next_round({60, 60, 7}).empty());
}

}  // namespace
