// The stacks of creatures on tiles: the map store's creature lists follow
// the creatures' positions, and every creature knows its place in its
// tile's list, from which its draw order is made. The server's stacking
// position rides along with a new position as `StackIndex` and is used once.
#pragma once

#include <cstdint>

namespace engine {
class World;
}

namespace map::tile_agents {

/// The stacking position the server gave with a creature's new tile; taken
/// off once the creature has been put on that tile.
struct StackIndex {
  std::uint8_t value = 0;
  friend bool operator==(const StackIndex&, const StackIndex&) = default;
};

/// A creature's index in its tile's creature list, 0 for the bottom.
struct StackSlot {
  std::uint32_t value = 0;
  friend bool operator==(const StackSlot&, const StackSlot&) = default;
};

/// PreUpdate, in the game: puts every creature whose position was added or
/// changed on its tile's list (at its `StackIndex` when it has one, which
/// is then removed).
void sync_tile_agents(engine::World& world);

/// PreUpdate, after `sync_tile_agents`: renumbers the `StackSlot` of the
/// creatures of every tile whose list changed, writing only changed slots.
void restack_tile_agents(engine::World& world);

}  // namespace map::tile_agents
