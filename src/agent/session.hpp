// Leaving the game: every creature goes with its heads-up children and the
// record slots start afresh. The group materials stay for the next session.
#pragma once

namespace engine {
class World;
}

namespace agent::session {

/// Despawns every creature, then puts an empty record manager in place.
void cleanup_session(engine::World& world);

}  // namespace agent::session
