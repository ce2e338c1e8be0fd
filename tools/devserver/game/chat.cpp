/*
 * Answers the player's chat requests and makes up the chatter of each round, returning messages
 * for the caller to send. Joining and leaving channels through answer changes joined_, which
 * next_round reads to choose where to talk. The round counter alone decides who speaks and what is
 * said, so the script runs the same way each time for the same joins and player positions.
 */
#include "tools/devserver/game/chat.hpp"

#include <algorithm>
#include <array>
#include <string>

#include <fmt/format.h>

#include "tools/devserver/game/play.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game::chat {

namespace {

namespace client = protocol::client;
namespace server = protocol::server;
using protocol::ChatType;

// Folds only the letters A to Z, so other bytes must match exactly; old bram finds Old Bram.
bool same_name(std::string_view a, std::string_view b) {
  const auto fold = [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() && std::ranges::equal(a, b, {}, fold, fold);
}

server::ChatMessage line(std::string_view author, ChatType type, std::string text) {
  server::ChatMessage m;
  m.author = std::string(author);
  m.message_type = type;
  m.text = std::move(text);
  return m;
}

constexpr std::array<std::string_view, 3> kSpeech{
    "Fine weather for wolves.", "Mind the hole to the east.", "Have you seen my goat?"};
constexpr std::array<std::string_view, 3> kChatterers{"Tilda", "Rook", "Wen"};

}  // namespace

// next_round uses the same position for the view test and for his speech, so he is heard from
// where he stands.
protocol::server::SpawnAgent neighbour() {
  protocol::server::SpawnAgent s;
  s.agent_id = kNeighbourId;
  s.outfit = {make_assets::catalog::outfits::human, 95, 60, 40, 76};
  s.position = kNeighbourAt;
  s.facing = protocol::Facing::West;
  s.name = std::string(kNeighbour);
  s.health = 100;
  s.speed = 0;
  s.kind = protocol::AgentKind::Npc;
  return s;
}

const std::vector<protocol::Channel>& channels() {
  static const std::vector<protocol::Channel> list{{1, "Trade"}, {2, "Help"}, {3, "Rumours"}};
  return list;
}

// Has to name the same requests as answer. Lines that are not private are left to the caller.
bool Chatter::handles(const protocol::ClientMessage& request) {
  if (const auto* say = std::get_if<client::Say>(&request))
    return say->target.kind == ChatType::Private;
  return std::holds_alternative<client::RequestChannels>(request) ||
         std::holds_alternative<client::OpenChannel>(request) ||
         std::holds_alternative<client::CloseChannel>(request) ||
         std::holds_alternative<client::OpenPmChat>(request);
}

// An empty result is also a valid answer: joining, leaving and private lines to anyone but the
// neighbour bring no reply.
std::vector<protocol::ServerMessage> Chatter::answer(const protocol::ClientMessage& request) {
  if (std::holds_alternative<client::RequestChannels>(request))
    return {server::ChannelList{channels()}};
  if (const auto* open = std::get_if<client::OpenChannel>(&request)) {
    // Unknown ids are ignored, so next_round never talks in a channel that is not listed.
    if (std::ranges::any_of(channels(),
                            [&](const protocol::Channel& c) { return c.id == open->channel; }))
      joined_.insert(open->channel);
    return {};
  }
  if (const auto* close = std::get_if<client::CloseChannel>(&request)) {
    joined_.erase(close->channel);
    return {};
  }
  if (const auto* pm = std::get_if<client::OpenPmChat>(&request)) {
    if (same_name(pm->name, kNeighbour))
      return {server::PrivateChatOpened{std::string(kNeighbour)}};
    server::TextMessage refusal;
    refusal.text = "A player with this name is not online.";
    return {refusal};
  }
  if (const auto* say = std::get_if<client::Say>(&request)) {
    if (say->target.kind != ChatType::Private || !same_name(say->target.name, kNeighbour))
      return {};
    return {line(kNeighbour, ChatType::Private,
                 fmt::format("\"{}\", you say? Well I never.", say->message))};
  }
  return {};
}

// Each call is one round and advances the counter, so it should be called once per interval.
std::vector<protocol::ServerMessage> Chatter::next_round(protocol::Position player) {
  const auto n = static_cast<std::size_t>(round_++);
  std::vector<protocol::ServerMessage> out;
  // He speaks at n = 0, 5, 10 and so on, with n / 5 picking the line: n = 5 gives the second and n
  // = 15 the first again. If the player cannot see him the line is skipped, not saved up.
  if (n % kSpeechEvery == 0 && game::play::in_view(player, kNeighbourAt)) {
    server::ChatMessage speech = line(kNeighbour, ChatType::Local,
                                      std::string(kSpeech[(n / kSpeechEvery) % kSpeech.size()]));
    speech.position = kNeighbourAt;
    out.emplace_back(std::move(speech));
  }
  for (const std::uint16_t id : joined_) {
    // Adding the id gives channels different voices in one round: at n = 0 channel 1 gets Rook,
    // channel 2 Wen and channel 3 Tilda.
    server::ChatMessage chatter =
        line(kChatterers[(n + id) % kChatterers.size()], ChatType::Channel,
             fmt::format("Anyone about? (round {})", n + 1));
    chatter.channel = id;
    out.emplace_back(std::move(chatter));
  }
  // The counter has already been advanced, so this holds in the second call, where n is 1.
  if (round_ == kPrivateRound)
    out.emplace_back(line(kNeighbour, ChatType::Private, "Psst, over here. Got a minute?"));
  return out;
}

}  // namespace devserver::game::chat
