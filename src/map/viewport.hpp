// The visible window: the 18 x 14 tiles per floor that the server describes
// around a centre, shifted one tile south-east for every floor above the
// centre's floor. Window ends are computed in wide signed arithmetic and
// never wrapped to 16 bits, so a window near the world's far edge never
// reaches tiles at its near edge.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "map/position.hpp"

namespace engine {
class World;
}

namespace map::viewport {

using position::Position;

/// The centre of the window the server last described (a resource); no
/// centre before the first description of a session.
struct ViewportCenter {
  std::optional<Position> center;
  friend bool operator==(const ViewportCenter&, const ViewportCenter&) = default;
};

/// The columns and rows of a window on one floor, both ends included. The
/// ends may lie beyond 65535; such columns and rows name no tile.
struct TileWindow {
  std::int64_t x_start = 0;
  std::int64_t x_end = 0;
  std::int64_t y_start = 0;
  std::int64_t y_end = 0;

  bool contains(std::int64_t x, std::int64_t y) const {
    return x >= x_start && x <= x_end && y >= y_start && y <= y_end;
  }
  friend bool operator==(const TileWindow&, const TileWindow&) = default;
};

/// The window of `center` for floor `floor`.
TileWindow window_of(const Position& center, std::uint8_t floor);

/// The floors kept and shown around floor `z`, first and last: 0 to 7 from
/// the ground up, else two floors either way but never above floor 8 nor
/// below 15.
std::pair<std::uint8_t, std::uint8_t> floor_range(std::uint8_t z);

/// Whether the tile `p` stays in the map: it lies in the window of `center`,
/// or in that of `second` when given.
bool is_kept(const Position& center, const std::optional<Position>& second, const Position& p);

/// Update, in the game: once the centre or the player's position changed,
/// empties and drops the tiles neither window keeps (a tile holding
/// creatures stays, without its items) and queues those that had items for
/// redrawing.
void evict_outside_viewport(engine::World& world);

}  // namespace map::viewport
