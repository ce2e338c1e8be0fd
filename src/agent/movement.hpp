// The creature events the map sends: when a tile's pile of items changes
// height, the creatures standing on it (and the player's own character) must
// be placed again at the new elevation.
#pragma once

#include "map/position.hpp"

namespace agent::movement {

/// The elevation of the tile at `position` has just changed.
struct UpdateElevation {
  map::position::Position position;
  friend bool operator==(const UpdateElevation&, const UpdateElevation&) = default;
};

}  // namespace agent::movement
