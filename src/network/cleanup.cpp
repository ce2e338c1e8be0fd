// The ends of a game connection that other parts of the client decide: a
// login error while connecting, a lost link, an outdated client. Each only queues the removal of
// `ConnectionState`; removing it when it is already gone does nothing.
#include <engine/state/state.hpp>

#include "core/game_state.hpp"
#include "logging.hpp"
#include "network/systems.hpp"

namespace network::systems {

void on_login_error_cleanup(engine::World& world, engine::On<events::LoginError>&) {
  if (engine::current_state<core::GameState>(world) == core::GameState::Connecting) {
    world.commands().remove_resource<ConnectionState>();
  }
}

void on_connection_lost_cleanup(engine::World& world, engine::On<events::ConnectionLost>&) {
  world.commands().remove_resource<ConnectionState>();
}

void on_client_outdated(engine::World& world, engine::On<events::ClientOutdated>&) {
  logging::logger("network::systems")
      ->error("Client is outdated: the server sent game data this client does not have");
  world.commands().remove_resource<ConnectionState>();
}

}  // namespace network::systems
