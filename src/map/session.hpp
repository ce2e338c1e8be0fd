// The map's end of a game session: the tiles, creature indexes and window
// centre of the session go; the minimap cells, the draw origin and the floor
// entities stay, since they belong to the user and the program, not to one
// game.
#pragma once

namespace engine {
class World;
}

namespace map::session {

/// OnExit(InGame): hands the changed minimap chunks to the file writer,
/// then (deferred) puts an empty map store in place, clears the window
/// centre and restarts the save timer.
void cleanup_session(engine::World& world);

}  // namespace map::session
