// The game server's chat beyond echoing the player's own lines: its channels
// (listed on request, chatter in those the player joined), and a neighbour
// who stands by the spawn, says a line now and then (heard only by a player
// who sees him), writes to the player once and answers private lines. It
// answers with messages; the session frames them.
#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "tools/devserver/protocol/client_messages.hpp"
#include "tools/devserver/protocol/server_messages.hpp"

namespace devserver::game::chat {

/// The scripted character by the spawn, where he stands.
inline constexpr std::string_view kNeighbour = "Old Bram";
inline constexpr std::uint16_t kNeighbourId = 901;
inline constexpr protocol::Position kNeighbourAt{97, 102, 7};
/// Time between two rounds of chatter.
inline constexpr std::chrono::seconds kChatterInterval{6};
/// The neighbour speaks in every this many rounds, from the first on.
inline constexpr int kSpeechEvery = 5;
/// The round in which the neighbour writes to the player.
inline constexpr int kPrivateRound = 2;

/// The neighbour as the player first sees him.
protocol::server::SpawnAgent neighbour();

/// The server's channels, in the order it lists them.
const std::vector<protocol::Channel>& channels();

class Chatter {
 public:
  /// The answer to a chat request the session does not echo itself (the
  /// channel list, joining and leaving, private conversations and lines);
  /// nothing for any other request.
  std::vector<protocol::ServerMessage> answer(const protocol::ClientMessage& request);
  /// Whether `answer` takes care of `request`.
  static bool handles(const protocol::ClientMessage& request);
  /// One round: a line in every joined channel, now and then the
  /// neighbour's speech when the player on `player` sees him, and in one
  /// round his private line.
  std::vector<protocol::ServerMessage> next_round(protocol::Position player);

 private:
  std::set<std::uint16_t> joined_;
  int round_ = 0;
};

}  // namespace devserver::game::chat
