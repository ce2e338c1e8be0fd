// The stacking of creatures on a tile: the index the server gave with a
// creature's new tile, and the creature's place in its tile's list.
#pragma once

#include <cstdint>

namespace map::tile_agents {

/// The stacking position the server gave with a creature's new tile.
struct StackIndex {
  std::uint8_t value = 0;
  friend constexpr bool operator==(StackIndex, StackIndex) = default;
};

/// A creature's index in its tile's list of creatures, 0 for the bottom.
struct StackSlot {
  std::uint32_t value = 0;
  friend constexpr bool operator==(StackSlot, StackSlot) = default;
};

}  // namespace map::tile_agents
