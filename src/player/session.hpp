// The end of a game session for player control: the walking state, the
// hover state, the interaction mode and the combat target go back to their
// first values, the hovered tile's outline goes, what only a session has (the
// inventory, an automatic walk, its waiting action, the container window to
// reuse) is removed, and the window's cursor is the arrow again. The key
// bindings stay.
#pragma once

namespace engine {
class World;
}

namespace player::session {

/// Puts player control back to its state before any session.
void cleanup_session(engine::World& world);

}  // namespace player::session
