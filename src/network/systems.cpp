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

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};
template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class E, std::size_t N>
struct IsArray<std::array<E, N>> : std::true_type {};

template <class T>
concept HasFields = requires(const T& value) {
  value.visit_fields([](std::string_view, const auto&) {});
};

// What `value` holds on the heap beyond its own size. Parts that are not
// strings, lists or fields of a message count nothing; what they could hold
// is bounded by the frame they came in.
template <class T>
std::size_t heap_bytes(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return value.capacity();
  } else if constexpr (IsVector<T>::value) {
    std::size_t bytes = value.capacity() * sizeof(typename T::value_type);
    if constexpr (!std::is_trivially_copyable_v<typename T::value_type>) {
      for (const auto& element : value) bytes += heap_bytes(element);
    }
    return bytes;
  } else if constexpr (IsOptional<T>::value) {
    return value ? heap_bytes(*value) : 0;
  } else if constexpr (IsPair<T>::value) {
    return heap_bytes(value.first) + heap_bytes(value.second);
  } else if constexpr (IsArray<T>::value) {
    std::size_t bytes = 0;
    if constexpr (!std::is_trivially_copyable_v<typename T::value_type>) {
      for (const auto& element : value) bytes += heap_bytes(element);
    }
    return bytes;
  } else if constexpr (HasFields<T>) {
    std::size_t bytes = 0;
    value.visit_fields(
        [&bytes](std::string_view, const auto& field) { bytes += heap_bytes(field); });
    return bytes;
  } else {
    return 0;
  }
}

}  // namespace

std::size_t message_weight(const ServerMessage& message) {
  return sizeof(ServerMessage) +
         std::visit([](const auto& kind) { return heap_bytes(kind); },
                    static_cast<const messages::ServerMessageVariant&>(message));
}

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
      return;  // what is left waits for the next frame, behind the held ones
    }
    if (std::holds_alternative<messages::server::LoginError>(message)) {
      events::route_event(std::move(message), commands);
      return;
    }
    connection.held->push_back(std::move(message));
    if (connection.held->size() > kMaxHeldMessages) {
      log()->error(
          "the server sent more than {} messages without describing the player; closing the "
          "connection",
          kMaxHeldMessages);
      connection.held.emplace();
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
    log()->error("Error sending client message: {}", "sending into a closed channel");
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
