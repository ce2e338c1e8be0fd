// The draw-order key of a drawn world thing: the tile it belongs to, its
// layer on that tile and its order within the layer. The map's draw-order
// step turns the key into the entity's depth; writers only fill the key and
// leave their transform's z alone.
#pragma once

#include <cstdint>

#include "map/position.hpp"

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

}  // namespace map::draw_order
