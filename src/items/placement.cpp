/*
 * Works out where and how one item of a tile's stack is drawn, without touching the world.
 * `place_item` is the entry: it picks the sprite variant, looks up that variant's box, derives the
 * draw order from the item's flags and shifts the sprite by the elevation below it. Lying items
 * larger than one cell are also cut into pieces, so that each part sorts with the tile it covers.
 */
#include "items/placement.hpp"

#include <algorithm>

namespace items::placement {

namespace {

using item::ItemFlag;

bool has(const item::ItemConfig* config, ItemFlag flag) {
  return config != nullptr && config->has_flag(flag);
}

// The fluid pictures by subtype 1 to 20: the number of a picture in a grid
// of four columns (4 x row + column).
constexpr std::array<std::uint32_t, 21> kFluidPicture{0, 1, 7, 3, 3, 2, 4, 3, 5,  6, 7,
                                                      2, 5, 3, 5, 6, 3, 3, 8, 10, 9};

// The first two numbers are column and row of a 4 x 2 grid: a count of 3 gives column 2, row 0,
// and 30 gives column 2, row 1. A count of 0 looks like 1.
core::sprite::Pattern pile_variant(std::uint32_t count) {
  if (count <= 1) return {0, 0, 0};
  if (count <= 4) return {count - 1, 0, 0};
  if (count <= 9) return {0, 1, 0};
  if (count <= 24) return {1, 1, 0};
  if (count <= 49) return {2, 1, 0};
  return {3, 1, 0};
}

std::uint32_t at_least_one(std::uint32_t size) { return std::max<std::uint32_t>(size, 1); }

// Keeps a neighbour within the map's 16-bit range: one step below 0 stays 0 instead of wrapping to
// 65535.
std::uint16_t clamped(int coordinate) {
  return static_cast<std::uint16_t>(std::clamp(coordinate, 0, 65535));
}

}  // namespace

core::sprite::Pattern sprite_variant(const item::Item& item, const map::position::Position& tile,
                                     const core::sprite::SpriteConfig& sprite) {
  const item::ItemConfig* config = item.config.get();
  // Cumulative items whose sprite has another grid fall through to the rules below.
  if (has(config, ItemFlag::Cumulative) && sprite.pattern_x == 4 && sprite.pattern_y == 2) {
    return pile_variant(item.count);
  }
  if (has(config, ItemFlag::LiquidPool) || has(config, ItemFlag::LiquidContainer)) {
    // Subtype 10 is picture 7, so column 3, row 1; subtypes above 20 use picture 0. The remainders
    // keep the result inside sprites with a smaller grid.
    const std::uint32_t picture = item.count < kFluidPicture.size() ? kFluidPicture[item.count] : 0;
    return {(picture % 4) % at_least_one(sprite.pattern_x),
            (picture / 4) % at_least_one(sprite.pattern_y), 0};
  }
  // A pattern size of 0 would divide by zero; such a sprite has one variant.
  return {tile.x % at_least_one(sprite.pattern_x), tile.y % at_least_one(sprite.pattern_y),
          tile.z % at_least_one(sprite.pattern_z)};
}

Rect variant_box(const core::sprite::SpriteConfig& sprite, std::uint32_t px) {
  if (px < sprite.boxes.size()) return sprite.boxes[px];
  return {0.0F, 0.0F, 32.0F, 32.0F};
}

Depth item_depth(const item::ItemConfig* config, std::size_t stack_index) {
  // The bases are 16 apart, so the stack index never reaches the next kind.
  const float order = static_cast<float>(std::min<std::size_t>(stack_index, 15));
  // The first matching flag wins, so an item with both `Top` and `Bottom` sorts as `Top`. A null
  // configuration matches none and gets the last line's depth.
  if (has(config, ItemFlag::Top)) return {1, 160.0F + order, false};
  if (has(config, ItemFlag::IsGround)) return {0, order, false};
  if (has(config, ItemFlag::IsBorder)) return {0, 16.0F + order, false};
  if (has(config, ItemFlag::LyingObject)) return {1, 64.0F + order, true};
  if (has(config, ItemFlag::Bottom)) return {1, 48.0F + order, false};
  return {1, 64.0F + order, false};
}

std::vector<Piece> cut_pieces(const Rect& box, std::array<float, 2> sprite_size,
                              const map::position::Position& tile, std::size_t stack_index) {
  const int rows = static_cast<int>(sprite_size[1] / 32.0F);
  const int columns = static_cast<int>(sprite_size[0] / 32.0F);
  const auto [bx, by, bw, bh] = box;
  // Must equal the depth `item_depth` gives lying items, so that the piece on the item's own tile
  // sorts like an uncut one.
  const float own_sub = 64.0F + static_cast<float>(std::min<std::size_t>(stack_index, 15));
  std::vector<Piece> pieces;
  for (int r = 0; r < rows; ++r) {
    const float top = std::max(by, 32.0F * static_cast<float>(r));
    const float bottom = std::min(by + bh, 32.0F * static_cast<float>(r) + 32.0F);
    if (!(bottom > top)) continue;
    for (int k = 0; k < columns; ++k) {
      const float left = std::max(bx, 32.0F * static_cast<float>(k));
      const float right = std::min(bx + bw, 32.0F * static_cast<float>(k) + 32.0F);
      if (!(right > left)) continue;
      Piece piece;
      // In a 64 x 32 sprite with a box from x 10 to 64, the left piece spans 10 to 32 (width 22)
      // and the right one 32 to 64.
      piece.rect = {left, top, right - left, bottom - top};
      // The last column and row lie on the item's own tile; the others reach towards smaller
      // coordinates, so a 64-wide sprite has `dx` -1 and 0.
      piece.dx = k - (columns - 1);
      piece.dy = r - (rows - 1);
      if (piece.dx == 0 && piece.dy == 0) {
        piece.order = {1, own_sub, tile};
      } else {
        // Over a neighbouring tile: above that tile's lying items, below its creatures.
        piece.order = {1, 80.0F, {clamped(tile.x + piece.dx), clamped(tile.y + piece.dy), tile.z}};
      }
      pieces.push_back(piece);
    }
  }
  return pieces;
}

Placement place_item(const item::Item& item, const map::position::Position& tile,
                     std::size_t stack_index, const core::sprite::SpriteConfig& sprite,
                     std::array<float, 2> sprite_size, std::uint32_t elevation) {
  const item::ItemConfig* config = item.config.get();
  Placement out;
  out.pattern = sprite_variant(item, tile, sprite);
  // Needs the pattern chosen just above, as boxes are stored per column.
  out.box = variant_box(sprite, out.pattern[0]);
  const Depth depth = item_depth(config, stack_index);
  out.order = {depth.layer, depth.sub, tile};

  const auto lift = static_cast<float>(elevation);
  // With elevation 8, a 32 x 32 sprite moves from (16, -16) to (8, -8).
  out.offset = {(sprite_size[0] <= 32.0F ? 16.0F : 0.0F) - lift,
                (sprite_size[1] <= 32.0F ? -16.0F : 0.0F) + lift, 0.0F};
  if (depth.may_be_cut && !(sprite_size[0] == 32.0F && sprite_size[1] == 32.0F)) {
    out.pieces = cut_pieces(out.box, sprite_size, tile, stack_index);
  }

  out.elevation = elevation;
  // The item's own elevation counts only in the result, not in its own offset above; the sum is
  // capped.
  if (config != nullptr && config->elevation) {
    out.elevation = std::min(kMaxElevation, elevation + *config->elevation);
  }
  return out;
}

}  // namespace items::placement
