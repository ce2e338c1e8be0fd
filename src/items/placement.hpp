// How one item lying on a map tile is drawn: the variant of its sprite (by
// pile count, fluid subtype or tile position), the part of the cell shown,
// its draw-order values, its pixel offset from the tile's corner over the
// items below it, and the 32 x 32 pieces a large lying object is cut into.
// Pure rules: nothing here touches an entity or a resource.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/sprite.hpp"
#include "items/item.hpp"
#include "map/draw_order.hpp"
#include "map/position.hpp"

namespace items::placement {

/// The most that the items of one tile lift the items above them, in pixels.
inline constexpr std::uint32_t kMaxElevation = 24;

/// A rectangle within a sprite cell: left, top, width, height in pixels.
using Rect = std::array<float, 4>;

/// The draw-order values an item's flags give it.
struct Depth {
  std::uint32_t layer = 0;
  float sub = 0.0F;
  /// Only lying objects are cut into pieces.
  bool may_be_cut = false;

  friend bool operator==(const Depth&, const Depth&) = default;
};

/// One 32 x 32 piece of a cut sprite.
struct Piece {
  /// The part of the cell this piece shows.
  Rect rect{};
  /// The tile it covers, relative to the item's own (0, 0 is the item's tile).
  int dx = 0;
  int dy = 0;
  /// It sorts with the tile it covers.
  map::draw_order::DrawOrder order;

  friend bool operator==(const Piece&, const Piece&) = default;
};

/// What is drawn for one item.
struct Placement {
  /// The sprite variant (px, py, pz).
  core::sprite::Pattern pattern{};
  /// The part of the cell shown.
  Rect box{};
  /// Layer, sub and the item's own tile.
  map::draw_order::DrawOrder order;
  /// Translation from the tile's top-left corner, world y growing upwards.
  std::array<float, 3> offset{};
  /// The pieces of a cut item, in row order; empty when it is drawn whole.
  std::vector<Piece> pieces;
  /// The elevation the items above it stand on.
  std::uint32_t elevation = 0;

  bool cut() const { return !pieces.empty(); }
};

/// The sprite variant: a pile picture by count for a cumulative item whose
/// sprite has 4 x 2 patterns, a fluid picture by subtype for fluids, else the
/// variant that the tile position picks (a pattern size of 0 counts as 1).
core::sprite::Pattern sprite_variant(const item::Item& item, const map::position::Position& tile,
                                     const core::sprite::SpriteConfig& sprite);

/// Box number `px` of the configuration when it has one, else (0, 0, 32, 32).
Rect variant_box(const core::sprite::SpriteConfig& sprite, std::uint32_t px);

/// Layer and sub by the first of the flags top, ground, border, lying object
/// and bottom that the item has; the stack index orders items of one kind.
Depth item_depth(const item::ItemConfig* config, std::size_t stack_index);

/// The 32 x 32 pieces of `box` on a sprite of `sprite_size` pixels whose
/// bottom-right piece lies on `tile`; the other pieces sort with the tiles
/// they cover (coordinates clamped to the world's edges).
std::vector<Piece> cut_pieces(const Rect& box, std::array<float, 2> sprite_size,
                              const map::position::Position& tile, std::size_t stack_index);

/// Everything drawn for `item`, the `stack_index`th item from the bottom of
/// `tile`, standing on `elevation` pixels (at most `kMaxElevation`) of the
/// items below it. A lying object on a sheet whose sprites are not 32 x 32
/// is cut into pieces, unless the cut would leave nothing (a sprite smaller
/// than a tile): then it is drawn whole.
Placement place_item(const item::Item& item, const map::position::Position& tile,
                     std::size_t stack_index, const core::sprite::SpriteConfig& sprite,
                     std::array<float, 2> sprite_size, std::uint32_t elevation);

}  // namespace items::placement
