// The frame loop's side of a game connection: the resource that holds the
// two channel ends and the messages held back until the player is
// described, the routing of the server's messages into events, the sending
// of requests, and the logout request. A connection exists exactly as long
// as `ConnectionState` does; removing it closes both channels, which ends
// the connection task.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <engine/ecs/world.hpp>
#include <engine/tasks/channel.hpp>
#include <engine/time/timer.hpp>

#include "network/events.hpp"
#include "network/messages/client.hpp"
#include "network/messages/server.hpp"
#include "network/messages/weight.hpp"

namespace network::systems {

/// The game token the web site issued for the chosen character.
struct LoginCredentials {
  std::string auth_token;
};

/// Opens a game connection that logs in with `auth_token`.
struct Connect {
  std::string auth_token;
};

/// The frame loop's ends of a game connection.
struct ConnectionState {
  /// Messages held back, in arrival order, until the server has described
  /// the player; absent once that description has been routed.
  std::optional<std::vector<messages::ServerMessage>> held = std::vector<messages::ServerMessage>{};
  /// Where requests to the server go.
  engine::Sender<messages::ClientMessage> outgoing;
  /// Where the server's messages come from.
  engine::Receiver<messages::ServerMessage> incoming;
  /// Set once a request found the outgoing channel closed: later ones are
  /// dropped without a line each.
  bool send_failed = false;
  /// The `message_weight` of the messages in `held`.
  std::size_t held_weight = 0;

  /// Drops both channel ends now: the connection task ends, and the frame
  /// loop then finds the incoming channel closed.
  void close();
};

/// A request to the server.
struct SendMessage {
  messages::ClientMessage message;
};

/// The player asked to leave the game.
struct RequestLogout {};

/// Present for 2 s after a logout request (or until the session is cleaned
/// up). A link the server has not closed by then is closed by the client, and
/// the request stays until the frame loop has reported that end, so that it
/// reads as the logout it is.
struct LogoutRequested {
  engine::Timer timer{std::chrono::seconds(2), engine::TimerMode::Once};
  /// Set once the client has closed the link itself.
  bool link_closed = false;
};

/// Room for requests in the channel to the connection task.
inline constexpr std::size_t kChannelCapacity = 5;

/// Room for the server's messages in the channel from the connection task:
/// enough for a burst of the game's traffic to be taken in the frame it
/// arrives however slowly frames come, bounded in count and in memory (a
/// message weighs its `message_weight`) so that a server cannot make the
/// client hold without end what its frame loop has not taken yet.
inline constexpr std::size_t kIncomingCapacity = 32'768;
inline constexpr std::size_t kIncomingBudget = std::size_t{32} << 20;

using messages::message_weight;

/// Messages the server may send before it describes the player, in count and
/// in weight. A server that sends more has gone wrong; holding them all would
/// grow without end.
inline constexpr std::size_t kMaxHeldMessages = 4096;
inline constexpr std::size_t kHeldBudget = std::size_t{32} << 20;

/// How long a request waits for room in the outgoing channel before the
/// connection counts as lost. The frame loop stalls meanwhile.
inline constexpr std::chrono::seconds kSendWait{5};

/// Drains the incoming channel into events (holding back everything but a
/// login error until the player's description), and turns a closed and empty
/// channel into `ConnectionLost`. Runs while `ConnectionState` exists.
void receive_messages(engine::World& world);

/// Puts the request into the outgoing channel; dropped silently without a
/// connection.
void on_send_message(engine::World& world, engine::On<SendMessage>& event);

/// Sends the logout request and remembers it for 2 s.
void on_request_logout(engine::World& world, engine::On<RequestLogout>& event);

/// Removes `LogoutRequested` once its timer has run out, or, when the link is
/// still open then, closes it and keeps the request until the connection is
/// gone.
void expire_logout_request(engine::World& world);

/// Triggers `Connect` with the stored game token (on entering `Connecting`).
void connect(engine::World& world);

/// Makes the channels, starts the connection task (to the `server_address`
/// and `extra_ca` of the `config::ClientConfig` resource, within the
/// `LinkDeadlines` resource when present), queues the login first and
/// inserts `ConnectionState`.
void on_connect(engine::World& world, engine::On<Connect>& event);

/// Ends the connection after a login error while connecting; in any other
/// state the connection stays.
void on_login_error_cleanup(engine::World& world, engine::On<events::LoginError>& event);

/// Ends the connection after a lost link.
void on_connection_lost_cleanup(engine::World& world, engine::On<events::ConnectionLost>& event);

/// Logs that the server sent game data this client lacks and ends the connection.
void on_client_outdated(engine::World& world, engine::On<events::ClientOutdated>& event);

}  // namespace network::systems
