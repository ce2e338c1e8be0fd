// The drawing rules of one map item: which sprite variant piles, fluids and
// position-varied items show, which box, which depth values, how items stand
// on the elevation of those below them, and how a large lying object is cut
// into pieces that sort with the tiles they cover.
#include "items/placement.hpp"

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

using core::sprite::Pattern;
using core::sprite::SpriteConfig;
using items::item::Item;
using items::item::ItemConfig;
using items::item::ItemFlag;
using items::placement::Depth;
using items::placement::Piece;
using items::placement::Rect;
using map::position::Position;

// The count doubles as the fluid subtype in the fluid tests. An item without an elevation does not
// lift what stands on it.
Item make_item(std::initializer_list<ItemFlag> flags, std::uint8_t count = 1,
               std::optional<std::uint8_t> elevation = std::nullopt) {
  auto config = std::make_shared<ItemConfig>();
  config->flags = flags;
  config->elevation = elevation;
  return Item{config, count};
}

// Fills in only the pattern sizes and boxes and leaves the sprite ids empty, so these tests see
// which pattern is picked and not which picture it leads to. An empty box list leads to the
// one-tile box.
SpriteConfig sprite(std::uint32_t px, std::uint32_t py, std::uint32_t pz = 1,
                    std::vector<Rect> boxes = {}) {
  SpriteConfig s;
  s.group = "g";
  s.pattern_x = px;
  s.pattern_y = py;
  s.pattern_z = pz;
  s.boxes = std::move(boxes);
  return s;
}

// Far enough from the world's edge that the pieces on tiles to the left and above, at 9, are not
// clamped.
constexpr Position kTile{10, 10, 7};

TEST(SpriteVariant, PilesPickTheirPictureByCount) {
  // Four columns by two rows give the eight pictures that the pile rule needs. Counts 1 to 4 fill
  // the first row one by one; the second row starts at 5, 10, 25 and 50. The cases stand on both
  // sides of these limits, such as 24 and 25, and a count of 0 shows the picture of 1.
  const SpriteConfig pile = sprite(4, 2);
  const struct {
    std::uint8_t count;
    Pattern want;
  } cases[] = {
      {0, {0, 0, 0}},  {1, {0, 0, 0}},  {2, {1, 0, 0}},   {3, {2, 0, 0}},  {4, {3, 0, 0}},
      {5, {0, 1, 0}},  {9, {0, 1, 0}},  {10, {1, 1, 0}},  {24, {1, 1, 0}}, {25, {2, 1, 0}},
      {49, {2, 1, 0}}, {50, {3, 1, 0}}, {255, {3, 1, 0}},
  };
  for (const auto& c : cases) {
    // The tile (1, 1, 9) would pick (1, 1, 0) by position: the count decides.
    EXPECT_EQ(items::placement::sprite_variant(make_item({ItemFlag::Cumulative}, c.count),
                                               {1, 1, 9}, pile),
              c.want)
        << "count " << int{c.count};
  }
}

TEST(SpriteVariant, FluidsPickTheirPictureBySubtype) {
  const struct {
    std::uint8_t subtype;
    SpriteConfig sprite;
    Pattern want;
  } cases[] = {
      {2, sprite(4, 4), {3, 1, 0}},   // picture 7: column 3, row 1
      {19, sprite(4, 4), {2, 2, 0}},  // picture 10
      {1, sprite(4, 4), {1, 0, 0}},
      {0, sprite(4, 4), {0, 0, 0}},
      {21, sprite(4, 4), {0, 0, 0}},
      {255, sprite(4, 4), {0, 0, 0}},
      {2, sprite(1, 1), {0, 0, 0}},
      {19, sprite(2, 2), {0, 0, 0}},  // picture 10 wraps on a 2 x 2 sprite
      {2, sprite(0, 0), {0, 0, 0}},   // no patterns counts as one
  };
  // Both fluid flags follow one rule. The picture number is split on a grid of four columns and
  // then wrapped to the sprite's own size: picture 10 is column 2, row 2, which a 2 x 2 sprite
  // wraps to 0, 0. Subtypes 0, 21 and 255 show picture 0. By position the 4 x 4 sprites would show
  // (1, 2, 0), which no case expects.
  for (const auto& c : cases) {
    for (ItemFlag fluid : {ItemFlag::LiquidPool, ItemFlag::LiquidContainer}) {
      EXPECT_EQ(
          items::placement::sprite_variant(make_item({fluid}, c.subtype), {5, 6, 7}, c.sprite),
          c.want)
          << "subtype " << int{c.subtype} << " on " << c.sprite.pattern_x << " x "
          << c.sprite.pattern_y;
    }
  }
}

TEST(SpriteVariant, OtherItemsVaryByPosition) {
  const struct {
    Item item;
    Position tile;
    SpriteConfig sprite;
    Pattern want;
  } cases[] = {
      {make_item({ItemFlag::IsGround}), {101, 50, 7}, sprite(4, 4, 1), {1, 2, 0}},
      {make_item({}), {7, 5, 9}, sprite(2, 3, 4), {1, 2, 1}},
      // A pile whose sprite lacks the eight pile pictures is placed like any item.
      {make_item({ItemFlag::Cumulative}, 40), {3, 3, 7}, sprite(1, 1, 1), {0, 0, 0}},
      {make_item({ItemFlag::Cumulative}, 40), {3, 3, 7}, sprite(4, 1, 1), {3, 0, 0}},
      // Pattern sizes of 0 count as 1 rather than dividing by zero.
      {make_item({}), {101, 50, 7}, sprite(0, 0, 0), {0, 0, 0}},
      {make_item({}), {101, 50, 7}, sprite(4, 0, 1), {1, 0, 0}},
  };
  // Each coordinate is taken modulo its pattern size: 101 % 4 = 1 and 50 % 4 = 2 for the ground,
  // and 7 % 2, 5 % 3, 9 % 4 = 1, 2, 1 for the second case. The pile on the 4 x 1 sprite gets
  // column 3 % 4 = 3 from its tile, while its count of 40 would have meant column 2 of the second
  // row.
  for (const auto& c : cases) {
    EXPECT_EQ(items::placement::sprite_variant(c.item, c.tile, c.sprite), c.want)
        << fmt::format("{}", c.tile);
  }
}

TEST(VariantBox, TheColumnsBoxOrOneTile) {
  // Four columns but only two boxes, so column 2 is a real column without a box and must fall back
  // to a whole tile.
  const SpriteConfig two = sprite(4, 1, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}});
  EXPECT_EQ(items::placement::variant_box(two, 0), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(items::placement::variant_box(two, 1), (Rect{5, 6, 7, 8}));
  EXPECT_EQ(items::placement::variant_box(two, 2), (Rect{0, 0, 32, 32}));
  EXPECT_EQ(items::placement::variant_box(sprite(1, 1), 0), (Rect{0, 0, 32, 32}));
}

TEST(ItemDepth, FirstFlagDecides) {
  const struct {
    std::initializer_list<ItemFlag> flags;
    std::size_t stack_index;
    Depth want;
  } cases[] = {
      {{ItemFlag::Top}, 0, {1, 160, false}},
      {{ItemFlag::Top, ItemFlag::IsGround, ItemFlag::LyingObject}, 3, {1, 163, false}},
      {{ItemFlag::IsGround}, 0, {0, 0, false}},
      {{ItemFlag::IsGround, ItemFlag::IsBorder}, 2, {0, 2, false}},
      {{ItemFlag::IsBorder}, 1, {0, 17, false}},
      {{ItemFlag::IsBorder, ItemFlag::LyingObject}, 1, {0, 17, false}},
      {{ItemFlag::LyingObject}, 2, {1, 66, true}},
      {{ItemFlag::LyingObject, ItemFlag::Bottom}, 2, {1, 66, true}},
      {{ItemFlag::Bottom}, 4, {1, 52, false}},
      {{}, 1, {1, 65, false}},
      {{ItemFlag::Cumulative}, 0, {1, 64, false}},
      // The stack index stops at 15, below the next kind's base.
      {{ItemFlag::Bottom}, 40, {1, 63, false}},
      {{ItemFlag::Top}, 16, {1, 175, false}},
      {{ItemFlag::IsBorder}, 15, {0, 31, false}},
  };
  // The flags are tried in the order Top, IsGround, IsBorder, LyingObject, Bottom, whatever else
  // is set. Their bases are 160, 0, 16, 64 and 48, with 64 for plain items, and the stack index is
  // added up to 15: Bottom at index 40 gives 48 + 15 = 63, still under the plain items. The last
  // value is true only where LyingObject decides.
  for (const auto& c : cases) {
    const Item item = make_item(c.flags);
    EXPECT_EQ(items::placement::item_depth(item.config.get(), c.stack_index), c.want)
        << "stack index " << c.stack_index << ", " << c.flags.size() << " flags";
  }
}

TEST(PlaceItem, ElevationLiftsTheItemsAboveUpToTwentyFour) {
  // Items of elevation 8, 8 and 16, then a plain item, on a 32 x 32 sheet.
  const SpriteConfig s = sprite(1, 1);
  const std::vector<Item> stack{make_item({}, 1, 8), make_item({}, 1, 8), make_item({}, 1, 16),
                                make_item({})};
  const std::array<float, 3> want_offsets[] = {{16, -16, 0}, {8, -8, 0}, {0, 0, 0}, {-8, 8, 0}};
  const std::uint32_t want_after[] = {8, 16, 24, 24};
  // Carried from item to item up the stack. Each one is shifted by the elevation below it, before
  // its own is added: the third stands at 16 - 16 = 0, and its 16 then brings the sum to 32, held
  // at 24. The plain fourth stands at 16 - 24 = -8 and leaves the sum as it is.
  std::uint32_t elevation = 0;
  for (std::size_t i = 0; i < stack.size(); ++i) {
    const auto placed = items::placement::place_item(stack[i], kTile, i, s, {32, 32}, elevation);
    EXPECT_EQ(placed.offset, want_offsets[i]) << "item " << i;
    EXPECT_EQ(placed.elevation, want_after[i]) << "item " << i;
    EXPECT_FALSE(placed.cut());
    elevation = placed.elevation;
  }
}

TEST(PlaceItem, OffsetCentresSmallSpritesAndKeepsTheCornerForLargeOnes) {
  const struct {
    std::array<float, 2> size;
    std::uint32_t elevation;
    std::array<float, 3> want;
  } cases[] = {
      {{32, 32}, 0, {16, -16, 0}},  {{16, 16}, 0, {16, -16, 0}}, {{64, 64}, 0, {0, 0, 0}},
      {{64, 64}, 10, {-10, 10, 0}}, {{32, 64}, 0, {16, 0, 0}},   {{64, 32}, 4, {-4, -12, 0}},
  };
  // Each axis is worked out alone: a side of up to 32 pixels is centred at 16, a longer one starts
  // from 0, and the elevation then moves the item left and up. For 64 x 32 at elevation 4 that is
  // 0 - 4 = -4 across and -16 + 4 = -12 down.
  for (const auto& c : cases) {
    // A top item is never cut, whatever its size.
    const auto placed = items::placement::place_item(make_item({ItemFlag::Top}), kTile, 0,
                                                     sprite(1, 1), c.size, c.elevation);
    EXPECT_EQ(placed.offset, c.want) << c.size[0] << " x " << c.size[1];
    EXPECT_FALSE(placed.cut());
    EXPECT_EQ(placed.order, (map::draw_order::DrawOrder{1, 160, kTile}));
  }
}

// Places a lying object with nothing below it and returns its pieces. The one box belongs to
// column 0, which is the only column of this sprite.
std::vector<Piece> pieces_of(const Rect& box, std::array<float, 2> size, Position tile = kTile,
                             std::size_t stack_index = 0) {
  SpriteConfig s = sprite(1, 1, 1, {box});
  return items::placement::place_item(make_item({ItemFlag::LyingObject}), tile, stack_index, s,
                                      size, 0)
      .pieces;
}

TEST(PlaceItem, LargeLyingObjectsAreCutIntoTilePieces) {
  // The pieces run row by row from the top left. The one on the item's own tile keeps the item's
  // depth, 64 + 2 = 66. The others sort with the tiles they cover at 80, one above the highest
  // value of a plain item there, 64 + 15 = 79, and below the top items from 160.
  const auto four = pieces_of({0, 0, 64, 64}, {64, 64}, kTile, 2);
  const std::vector<Piece> want{
      {{0, 0, 32, 32}, -1, -1, {1, 80, {9, 9, 7}}},
      {{32, 0, 32, 32}, 0, -1, {1, 80, {10, 9, 7}}},
      {{0, 32, 32, 32}, -1, 0, {1, 80, {9, 10, 7}}},
      {{32, 32, 32, 32}, 0, 0, {1, 66, kTile}},
  };
  EXPECT_EQ(four, want);

  // Pieces that the box does not reach are left out, even the one on the item's own tile.
  const std::vector<Piece> corner{{{0, 0, 32, 32}, -1, -1, {1, 80, {9, 9, 7}}}};
  EXPECT_EQ(pieces_of({0, 0, 32, 32}, {64, 64}), corner);

  // One tile wide and two high: no piece to the left, and the lower piece has depth 64 for stack
  // index 0.
  const std::vector<Piece> tall{
      {{0, 0, 32, 32}, 0, -1, {1, 80, {10, 9, 7}}},
      {{0, 32, 32, 32}, 0, 0, {1, 64, kTile}},
  };
  EXPECT_EQ(pieces_of({0, 0, 32, 64}, {32, 64}), tall);

  // A box that straddles the piece borders is clipped to each piece.
  const std::vector<Piece> straddling{
      {{16, 8, 16, 24}, -1, -1, {1, 80, {9, 9, 7}}},
      {{32, 8, 8, 24}, 0, -1, {1, 80, {10, 9, 7}}},
      {{16, 32, 16, 8}, -1, 0, {1, 80, {9, 10, 7}}},
      {{32, 32, 8, 8}, 0, 0, {1, 64, kTile}},
  };
  // The box spans 16 to 40 across and 8 to 40 down, so the border at 32 splits it into widths of
  // 16 and 8 and heights of 24 and 8.
  EXPECT_EQ(pieces_of({16, 8, 24, 32}, {64, 64}), straddling);
}

TEST(PlaceItem, PiecesAtTheWorldsEdgeClampInsteadOfWrapping) {
  // Three of the four pieces would lie at -1 on one or both axes. Each axis stops at 0 by itself,
  // as an unsigned coordinate would otherwise wrap round to the far side of the world.
  const auto pieces = pieces_of({0, 0, 64, 64}, {64, 64}, {0, 0, 7});
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0].order.position, (Position{0, 0, 7}));
  EXPECT_EQ(pieces[1].order.position, (Position{0, 0, 7}));
  EXPECT_EQ(pieces[2].order.position, (Position{0, 0, 7}));
}

TEST(PlaceItem, OnlyLargeLyingObjectsAreCut) {
  const SpriteConfig s = sprite(1, 1, 1, {{0, 0, 64, 64}});
  const struct {
    std::initializer_list<ItemFlag> flags;
    std::array<float, 2> size;
    bool cut;
  } cases[] = {
      {{ItemFlag::LyingObject}, {64, 64}, true},
      {{ItemFlag::LyingObject}, {32, 32}, false},
      {{ItemFlag::LyingObject, ItemFlag::Top}, {64, 64}, false},
      {{ItemFlag::LyingObject, ItemFlag::IsGround}, {64, 64}, false},
      {{ItemFlag::LyingObject, ItemFlag::IsBorder}, {64, 64}, false},
      {{}, {64, 64}, false},
      // Smaller than a tile: the cut would leave nothing, so it is drawn whole.
      {{ItemFlag::LyingObject}, {16, 16}, false},
      {{ItemFlag::LyingObject}, {64, 16}, false},
  };
  // The box is the same in each case, so flags and size alone decide. LyingObject must be the flag
  // that sets the depth, and the sprite must span more than one tile with at least one whole tile
  // on both axes: 64 x 16 has two columns but no whole row.
  for (const auto& c : cases) {
    const auto placed = items::placement::place_item(make_item(c.flags), kTile, 0, s, c.size, 0);
    EXPECT_EQ(placed.cut(), c.cut)
        << c.flags.size() << " flags on " << c.size[0] << " x " << c.size[1];
  }
}

}  // namespace
