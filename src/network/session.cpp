/*
 * Queues the removal of a session's resources; once `ConnectionState` goes, its channel ends drop
 * and the connection task ends.
 */
#include "network/session.hpp"

#include "network/systems.hpp"

namespace network::session {

void cleanup_session(engine::World& world) {
  engine::Commands& commands = world.commands();
  commands.remove_resource<systems::ConnectionState>();
  commands.remove_resource<systems::LoginCredentials>();
  commands.remove_resource<systems::LogoutRequested>();
}

}  // namespace network::session
