#include "network/systems.hpp"

#include <array>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <engine/tasks/task_pool.hpp>
#include <engine/time/time.hpp>

#include "config.hpp"
#include "core/systems.hpp"
#include "logging.hpp"
#include "network/connection.hpp"
#include "network/events.hpp"

namespace network::systems {
namespace {

using messages::ClientMessage;
using messages::ServerMessage;

std::shared_ptr<spdlog::logger> log() { return logging::logger("network::systems"); }

}  // namespace

void ConnectionState::close() {
  { auto gone = std::move(outgoing); }
  { auto gone = std::move(incoming); }
}

void receive_messages(engine::World& world) {
  auto state = world.resource_mut<ConnectionState>();
  if (!state) return;
  ConnectionState& connection = state.edit();
  engine::Commands& commands = world.commands();

  for (bool first = true;; first = false) {
    auto next = connection.incoming.try_recv();
    if (!next) {
      // Closed and empty from the start of the frame: everything that came
      // before the end has been routed in earlier frames.
      if (first && next.error() == engine::RecvError::Closed)
        commands.trigger(events::ConnectionLost{});
      return;
    }
    ServerMessage& message = *next;
    if (!connection.held) {
      events::route_event(std::move(message), commands);
      continue;
    }
    if (std::holds_alternative<messages::server::DescribePlayer>(message)) {
      events::route_event(std::move(message), commands);
      for (ServerMessage& waiting : *connection.held)
        events::route_event(std::move(waiting), commands);
      connection.held.reset();
      connection.held_weight = 0;
      return;  // what is left waits for the next frame, behind the held ones
    }
    if (std::holds_alternative<messages::server::LoginError>(message)) {
      events::route_event(std::move(message), commands);
      return;
    }
    connection.held_weight += message_weight(message);
    connection.held->push_back(std::move(message));
    const bool too_many = connection.held->size() > kMaxHeldMessages;
    if (too_many || connection.held_weight > kHeldBudget) {
      if (too_many) {
        log()->error(
            "the server sent more than {} messages without describing the player; closing the "
            "connection",
            kMaxHeldMessages);
      } else {
        log()->error(
            "the server sent more than {} MiB of messages without describing the player; "
            "closing the connection",
            kHeldBudget >> 20);
      }
      connection.held.emplace();
      connection.held_weight = 0;
      // The next frame finds the channel closed and reports the lost connection.
      connection.close();
      return;
    }
  }
}

void on_send_message(engine::World& world, engine::On<SendMessage>& event) {
  auto state = world.resource_mut<ConnectionState>();
  if (!state) return;
  auto sent = state.bypass().outgoing.send_for(ClientMessage(event->message), kSendWait);
  if (sent) return;
  if (sent.error().error == engine::SendError::Closed) {
    // The frame loop may go on sending for a while after the link ended (a
    // stalled frame queues many requests); the end itself is logged where
    // it happened, so one line here says all there is.
    if (!std::exchange(state.bypass().send_failed, true)) {
      log()->error("Error sending client message: {}",
                   "sending into a closed channel; further requests are dropped");
    }
    return;
  }
  // The task has taken nothing for the whole wait: it is stuck (a server
  // that stopped reading). Waiting on would freeze the frame loop for good.
  log()->error(
      "Error sending client message: {}",
      fmt::format("the connection took no request for {} s; closing it", kSendWait.count()));
  state.bypass().close();
}

void on_request_logout(engine::World& world, engine::On<RequestLogout>&) {
  if (!world.has_resource<ConnectionState>()) return;
  engine::Commands& commands = world.commands();
  commands.trigger(SendMessage{messages::client::Logout{}});
  commands.insert_resource(LogoutRequested{});
}

void expire_logout_request(engine::World& world) {
  auto request = world.resource_mut<LogoutRequested>();
  if (!request) return;
  const auto delta = world.res<engine::Time>().delta();
  LogoutRequested& pending = request.edit();
  if (!pending.timer.tick(delta).finished()) return;
  if (auto state = world.resource_mut<ConnectionState>()) {
    // The server has not ended the link after the logout; the client does,
    // and the lost link that follows ends the session as the logout.
    if (!pending.link_closed) {
      log()->info("the server did not close the link after the logout; closing it");
      state.bypass().close();
      pending.link_closed = true;
    }
    return;
  }
  world.commands().remove_resource<LogoutRequested>();
}

void connect(engine::World& world) {
  const auto* credentials = world.resource<LoginCredentials>();
  if (!credentials) {
    log()->error("cannot connect: no game token");
    return;
  }
  world.trigger(Connect{credentials->auth_token});
}

void on_connect(engine::World& world, engine::On<Connect>& event) {
  const auto* ping_state = world.resource<core::systems::PingState>();
  core::systems::PingValue ping = ping_state ? ping_state->value : core::systems::PingState{}.value;

  auto [outgoing_tx, outgoing_rx] = engine::channel<ClientMessage>(kChannelCapacity);
  auto [incoming_tx, incoming_rx] =
      engine::channel<ServerMessage>(kIncomingCapacity, kIncomingBudget, message_weight);

  const auto& settings = world.res<config::ClientConfig>();
  const auto* set_deadlines = world.resource<LinkDeadlines>();
  // Detached: the task logs why it ended, whatever the cause, before it
  // drops its channel ends, so its result tells nobody anything new.
  engine::IoTaskPool::get()
      .spawn([address = settings.server_address, extra_ca = settings.extra_ca,
              outgoing = std::move(outgoing_rx), incoming = std::move(incoming_tx),
              ping = std::move(ping),
              deadlines = set_deadlines ? *set_deadlines : LinkDeadlines{}]() mutable {
        return run_connection_task(std::move(address), std::move(extra_ca), std::move(outgoing),
                                   std::move(incoming), std::move(ping), deadlines);
      })
      .detach();

  // The login goes first: nothing else can reach the channel before
  // `ConnectionState` exists.
  auto sent =
      outgoing_tx.send_for(ClientMessage(messages::client::Login{event->auth_token}), kSendWait);
  if (!sent) log()->error("Connection failed");

  world.commands().insert_resource(ConnectionState{.held = std::vector<ServerMessage>{},
                                                   .outgoing = std::move(outgoing_tx),
                                                   .incoming = std::move(incoming_rx)});
}

}  // namespace network::systems
