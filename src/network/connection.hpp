// The connection task of a game link: one background job per connection
// that opens the TLS link, sends the frame loop's requests, hands the
// server's messages back and times the ping round trip. It shares only the
// two channels and the ping value with the frame loop; when it ends, for
// whatever reason, both of its channel ends go and the frame loop sees the
// incoming channel close. The handshake, the wait for the player's
// description, every write and the server's silence have deadlines, so a
// server that stops taking part cannot hold the task, or its I/O thread, for
// good. The task sleeps in one poll of the socket and the channels.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <engine/tasks/channel.hpp>

#include "core/systems.hpp"
#include "network/messages/client.hpp"
#include "network/messages/codec.hpp"
#include "network/messages/server.hpp"
#include "network/tls.hpp"
#include "network/tls_stream.hpp"

namespace network::systems {

/// The bounds that keep a game link from hanging on a server that stops
/// answering. A resource: `on_connect` takes the value present, or these
/// defaults.
struct LinkDeadlines {
  /// The TLS handshake, from the first byte sent.
  std::chrono::milliseconds handshake{std::chrono::seconds(30)};
  /// From the login request's write to the server's description of the player.
  std::chrono::milliseconds description{std::chrono::seconds(30)};
  /// The write of one request, from its first byte to its last.
  std::chrono::milliseconds write{std::chrono::seconds(30)};
  /// How long the server may send no whole message after a ping it has not
  /// answered. The client pings every 2 s in the game and a live server
  /// answers, so only a server that has stopped taking part (or trickles
  /// bytes that never make a message) is this late. Without an unanswered
  /// ping, as while the frame loop stalls, nothing is owed and no time
  /// counts; nor does time in which the task does not read, because the
  /// frame loop has not yet taken the messages it holds.
  std::chrono::milliseconds silence{std::chrono::seconds(30)};
};

/// An open game link and the task's ends of the two channels. Move-only;
/// dropping it closes the socket without a TLS close-notify.
class PersistentConnection {
 public:
  /// Opens the TLS link to `server_address` (trusting `extra_ca` besides
  /// the system's roots) and takes the three values for `run`. On failure
  /// they are left untouched with the caller, who drops them once it has
  /// reported the failure.
  static std::expected<PersistentConnection, tls::ConnectError> open(
      std::string_view server_address, const std::optional<std::string>& extra_ca,
      engine::Receiver<messages::ClientMessage>&& outgoing,
      engine::Sender<messages::ServerMessage>&& incoming, core::systems::PingValue&& ping,
      const LinkDeadlines& deadlines = {});

  /// Carries requests to the server and messages back until the requests
  /// end, the server ends the stream, a frame cannot be read, the frame
  /// loop stops taking messages, the server has not described the player
  /// in time or has left a ping unanswered for the silence deadline; each
  /// of these logs its cause, then "loop ended", and gives success. A
  /// failed write ends the loop at once with its error, logged the same way.
  std::expected<void, tls::StreamError> run() &&;

 private:
  PersistentConnection(tls::TlsStream stream, engine::Receiver<messages::ClientMessage> outgoing,
                       engine::Sender<messages::ServerMessage> incoming,
                       core::systems::PingValue ping, LinkDeadlines deadlines)
      : stream_(std::move(stream)),
        outgoing_(std::move(outgoing)),
        incoming_(std::move(incoming)),
        ping_(std::move(ping)),
        deadlines_(deadlines) {}

  tls::TlsStream stream_;
  engine::Receiver<messages::ClientMessage> outgoing_;
  engine::Sender<messages::ServerMessage> incoming_;
  core::systems::PingValue ping_;
  LinkDeadlines deadlines_;
};

/// Why a connection task ended with an error.
using LinkError = std::variant<tls::ConnectError, tls::StreamError>;

/// The body of the connection task: opens the link to `server_address`
/// (trusting `extra_ca` besides the system's roots), logging "could not
/// connect to {}: {}" on failure, then runs it.
std::expected<void, LinkError> run_connection_task(
    std::string server_address, std::optional<std::string> extra_ca,
    engine::Receiver<messages::ClientMessage> outgoing,
    engine::Sender<messages::ServerMessage> incoming, core::systems::PingValue ping,
    LinkDeadlines deadlines = {});

}  // namespace network::systems
