// The draw-order key of a drawn world thing: the tile it belongs to, its
// layer on that tile and its order within the layer. The map's draw-order
// step turns the key into the entity's depth relative to the player's
// position; writers only fill the key and leave their transform's z alone.
// Depths stay below 19008 x 256, the range the game camera sees.
#pragma once

#include <array>
#include <cstdint>

#include "map/position.hpp"

namespace engine {
class World;
}

namespace map::draw_order {

/// Where an entity sits in the map's drawing order. Larger layers draw over
/// smaller ones on the same floor; `sub` (0 to below 256) orders things of
/// one tile and layer.
struct DrawOrder {
  /// 0 for the floor surface of a tile, 1 for what stands or happens on it.
  std::uint32_t layer = 0;
  /// Order within the tile and layer; larger is drawn over smaller.
  float sub = 0.0F;
  /// The tile the entity is drawn at.
  position::Position position;

  friend bool operator==(const DrawOrder&, const DrawOrder&) = default;
};

/// The corner of the depth grid: the player's x − 8, y − 6 and floor (a
/// resource). It stays from one session to the next.
struct DrawOrigin {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t z = 0;
  friend bool operator==(const DrawOrigin&, const DrawOrigin&) = default;
};

/// The key of `order` under `origin`: floor (higher floors over lower ones),
/// layer, row (north to south, 18 rows), column (west to east, 22 columns);
/// rows and columns past the grid are clamped onto its border.
std::uint32_t draw_key(const DrawOrder& order, const DrawOrigin& origin);

/// The depth of `order`: its key times 256, plus its `sub`.
float depth_of(const DrawOrder& order, const DrawOrigin& origin);

/// Where the corner of tile `p` under a pile of `elevation` pixels is drawn,
/// in game-camera units relative to its floor's entity (y grows upwards):
/// each floor above the ground one tile further left and up.
std::array<float, 2> tile_corner(const position::Position& p, std::uint8_t elevation);

/// PostUpdate: follows the player's position into `DrawOrigin`, written
/// only when it differs.
void update_draw_origin(engine::World& world);

/// PostUpdate, after `update_draw_origin`: writes the depth of every entity
/// whose `DrawOrder` changed, or of all of them when the origin moved, into
/// its transform's z, only where the depth differs.
void apply_draw_order(engine::World& world);

}  // namespace map::draw_order
