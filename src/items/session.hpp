// The items' end of a game session: every drawn tile and item drawable goes,
// and the records, the drawn tiles and the queue of tiles to redraw start
// empty for the next session. The group materials stay: they belong to the
// sheets, not to the session.
#pragma once

namespace engine {
class World;
}

namespace items::session {

/// Leaving the game: despawns every tile item root with what hangs under it
/// and every other item drawable, then (deferred, after those despawns, so
/// their slots go back to the old records) puts empty records, an empty
/// `ItemState` and an empty `ChangedTileQueue` in place.
void cleanup_session(engine::World& world);

}  // namespace items::session
