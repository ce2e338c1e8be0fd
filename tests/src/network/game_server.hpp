// A game server for network tests: a real TLS server on the loopback
// interface that plays a script per connection and records every frame the
// script reads from the client, with builders of the server's frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <engine/testing/wait.hpp>

#include "messages/wire.hpp"
#include "network/messages/client.hpp"
#include "support/tls_server.hpp"

namespace game_server {

using namespace std::chrono_literals;
using wire::op;

using Body = std::vector<std::uint8_t>;

inline constexpr auto kPatience = 10s;  // far beyond anything a passing run needs

// Polls `done` until it holds or the patience runs out.
inline bool eventually(const std::function<bool()>& done) {
  return engine::testing::wait_until(done, kPatience);
}

inline Body body_of(const network::messages::ClientMessage& m) {
  Body b;
  m.encode_body(b);
  return b;
}

inline wire::Bytes describe_player(std::string_view name) {
  return wire::describe_player(wire::hero_description(std::string(name)));
}
inline wire::Bytes text_message(std::string_view text) { return op(7).str(text).u8(3); }
inline wire::Bytes login_error() { return op(1); }
inline wire::Bytes pong() { return op(0); }

// The server's side of the one connection: what the client sent, and the
// script's tools.
class ServerSide {
 public:
  explicit ServerSide(support::ServerConnection& connection) : connection_(connection) {}

  /// The next frame's body from the client, or nothing once it has closed.
  std::optional<Body> read_frame() {
    std::uint8_t length[2];
    if (!connection_.read_exact(length)) return std::nullopt;
    Body body(length[0] | (length[1] << 8));
    if (!connection_.read_exact(body)) return std::nullopt;
    return body;
  }
  void send(const wire::Bytes& message) { connection_.write_all(message.frame()); }
  void send_raw(const Body& bytes) { connection_.write_all(bytes); }
  support::ServerConnection& connection() { return connection_; }

 private:
  support::ServerConnection& connection_;
};

// A game server playing `script` on each connection, recording every frame
// the script reads.
class GameServer {
 public:
  using Script = std::function<void(ServerSide&, GameServer&)>;

  explicit GameServer(Script script, support::TlsServerOptions options = {})
      : script_(std::move(script)),
        tls_(
            [this](support::ServerConnection& c) {
              ServerSide side(c);
              script_(side, *this);
            },
            options) {}

  std::string address() const { return tls_.address("127.0.0.1"); }

  /// Reads a frame from `side` and records it.
  std::optional<Body> take(ServerSide& side) {
    auto frame = side.read_frame();
    if (frame) {
      std::lock_guard lock(mutex_);
      frames_.push_back(*frame);
    }
    return frame;
  }
  std::vector<Body> frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }

  /// Records frames until the client closes the connection: the script
  /// ends with the client's side, never before it.
  void take_until_closed(ServerSide& side) {
    while (take(side)) {}
  }

 private:
  Script script_;
  mutable std::mutex mutex_;
  std::vector<Body> frames_;
  support::TlsTestServer tls_;  // last: its threads use the members above
};

}  // namespace game_server
