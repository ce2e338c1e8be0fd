// The client's side of a game connection in tests: the client's own TLS
// set-up (with the development server's CA as the extra CA) and its own
// codec, read and written directly instead of through the game's task.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "network/login.hpp"
#include "network/messages/codec.hpp"
#include "network/tls.hpp"
#include "running_server.hpp"
#include "tools/devserver/game/chat.hpp"
#include "tools/devserver/game/creatures.hpp"

namespace devserver_test {

namespace cl = network::messages;

/// What the next read found.
struct Received {
  enum class Kind { Message, CleanEnd, AbruptEnd, Silence, BadFrame };
  Kind kind;
  std::optional<cl::ServerMessage> message;
};

/// A game token for character `id`, fetched from the server's web site as the client does.
inline std::string game_token(const RunningServer& server, std::uint32_t id = 1) {
  const auto list = network::login::auth_and_get_characters(server.site_url(), kEmail, kPassword);
  if (!list) throw std::runtime_error("sign-in failed");
  const auto token = network::login::fetch_game_token(server.site_url(), list->session_token, id);
  if (!token) throw std::runtime_error("no game token");
  return *token;
}

class GameClient {
 public:
  explicit GameClient(const RunningServer& server) {
    auto stream = network::tls::connect(server.game_address(), server.ca_file());
    if (!stream) throw std::runtime_error("cannot connect: " + stream.error().message);
    stream_.emplace(std::move(*stream));
  }

  void send(const cl::ClientMessage& message) {
    std::vector<std::uint8_t> frame;
    ASSERT_TRUE(cl::GameMessageCodec().encode(message, frame).has_value());
    send_raw(frame);
  }

  void send_raw(const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(stream_->write_all(bytes).has_value());
  }

  /// The next message, or how the stream ended, within `timeout`.
  Received next(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      auto decoded = codec_.decode(buffer_);
      if (!decoded) return {Received::Kind::BadFrame, std::nullopt};
      if (*decoded) return {Received::Kind::Message, std::move(**decoded)};
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {Received::Kind::Silence, std::nullopt};
      std::uint8_t chunk[8192];
      auto got = stream_->read_some(chunk, left);
      if (!got) {
        if (got.error().kind == network::tls::StreamError::Kind::TimedOut)
          return {Received::Kind::Silence, std::nullopt};
        return {Received::Kind::AbruptEnd, std::nullopt};
      }
      if (*got == 0) return {Received::Kind::CleanEnd, std::nullopt};
      buffer_.append(std::span<const std::uint8_t>(chunk, *got));
    }
  }

  /// Whether `m` belongs to the creatures' show (a creature message naming
  /// one of its creatures), or is the player's mana, which comes back a
  /// little every beat.
  static bool from_the_show(const cl::ServerMessage& m) {
    namespace s = cl::server;
    if (std::holds_alternative<s::AgentManaUpdated>(m)) return true;
    return std::visit(
        [](const auto& kind) -> bool {
          using K = std::decay_t<decltype(kind)>;
          constexpr bool creature_kind =
              std::is_same_v<K, s::SpawnAgent> || std::is_same_v<K, s::MoveAgent> ||
              std::is_same_v<K, s::RemoveAgent> || std::is_same_v<K, s::TeleportAgent> ||
              std::is_same_v<K, s::AgentChangedDirection> || std::is_same_v<K, s::AgentLifeUpdated>;
          if constexpr (creature_kind) {
            return kind.agent_id.value >= devserver::game::creatures::kFirstId &&
                   kind.agent_id.value <= devserver::game::creatures::kLastId;
          } else {
            return false;
          }
        },
        static_cast<const cl::ServerMessageVariant&>(m));
  }

  /// The next message other than the world's timed changes (a wolf's step, a
  /// tile of the landscape coming or going, the creatures' show, the
  /// neighbour's speech); fails the test when there is none.
  cl::ServerMessage next_message() {
    for (;;) {
      Received r = next();
      if (r.kind != Received::Kind::Message) {
        ADD_FAILURE() << "no message, the stream ended or went quiet (" << static_cast<int>(r.kind)
                      << ")";
        return cl::server::Pong{};
      }
      const auto* line = std::get_if<cl::server::ChatMessage>(&*r.message);
      const bool neighbour_speaks = line && line->author == devserver::game::chat::kNeighbour &&
                                    line->message_type == core::text::ChatMessageType::Local;
      if (std::holds_alternative<cl::server::MoveAgent>(*r.message) ||
          std::holds_alternative<cl::server::TileUpdated>(*r.message) || neighbour_speaks ||
          from_the_show(*r.message)) {
        continue;
      }
      return std::move(*r.message);
    }
  }

  /// The next message other than the world's timed changes, which must be a T.
  template <class T>
  T expect() {
    cl::ServerMessage m = next_message();
    if (const T* value = std::get_if<T>(&m)) return *value;
    ADD_FAILURE() << "expected " << T::kName << ", got " << m.debug_form();
    return T{};
  }

  /// How the stream ends, skipping what still arrives before.
  Received::Kind ending() {
    for (;;) {
      Received r = next();
      if (r.kind != Received::Kind::Message) return r.kind;
    }
  }

  /// Logs in with `token` and reads the whole world description.
  cl::server::DescribePlayer log_in(const std::string& token) {
    send(cl::client::Login{token});
    auto player = expect<cl::server::DescribePlayer>();
    for (int floor = 0; floor <= 7; ++floor) expect<cl::server::DescribeMap>();
    for (int wolf = 0; wolf < 3; ++wolf) expect<cl::server::SpawnAgent>();
    expect_merchant_and_skills();
    expect<cl::server::SpellList>();
    return player;
  }

  /// What follows the wolves at the login: the merchant and the neighbour, then the skills.
  void expect_merchant_and_skills() {
    expect<cl::server::SpawnAgent>();
    expect<cl::server::SpawnAgent>();
    expect<cl::server::PlayerSkills>();
  }

  /// A walk acknowledged; walking brings no progress.
  cl::server::PlayerWalkAck expect_step() { return expect<cl::server::PlayerWalkAck>(); }

 private:
  std::optional<network::tls::TlsStream> stream_;
  cl::GameMessageCodec codec_;
  cl::FrameBuffer buffer_;
};

}  // namespace devserver_test
