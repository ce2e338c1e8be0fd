// The network client's part of ending a game session: the connection, the
// game token and a pending logout request all go when the game is left, so
// the next session starts from a fresh token and a fresh connection.
#pragma once

#include <engine/ecs/world.hpp>

namespace network::session {

/// Queues the removal of `ConnectionState`, `LoginCredentials` and
/// `LogoutRequested`, in this order (on leaving `InGame`).
void cleanup_session(engine::World& world);

}  // namespace network::session
