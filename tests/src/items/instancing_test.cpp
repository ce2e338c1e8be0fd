// The drawing of map items tile by tile: what a queued tile is drawn as
// (its root at the tile's corner on its floor, one drawable per item in item
// order with its variant, depth values and offset over the elevation below,
// a cut lying object's pieces under a root of their own), redrawing and
// undrawing, tiles on floors the map does not have, and the session's end.
#include <gtest/gtest.h>

#include <engine/state/state.hpp>

#include "items/session.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"
#include "src/items/items_app.hpp"

namespace {

using items_tests::ItemsApp;
using map::draw_order::DrawOrder;
using map::position::Position;
namespace ids = items_tests::ids;

using Drawing = ItemsApp;

// The expected corner is x = 32 * (tile.x + z - 7) and y = -32 * (tile.y + z - 7), so floor 7 is
// the reference and each floor above it shifts one tile up and left. Tile (10, 10, 6) gives 32 * 9
// = 288 and -288; (0, 0, 0) gives 32 * -7 = -224 and 224.
TEST_F(Drawing, TileRootsLieAtTheTileCornerOfTheirFloor) {
  const struct {
    Position tile;
    float x, y;
  } cases[] = {
      {{10, 10, 7}, 320, -320},
      {{10, 10, 6}, 288, -288},
      {{10, 10, 8}, 352, -352},
      {{0, 0, 0}, -224, 224},
  };
  // All cases are queued before the single step, so one frame has to draw tiles of several floors
  // and hang each root under its own floor entity.
  for (const auto& c : cases) put(c.tile, {{ids::kBox, 1}});
  t.step();
  const auto& floors = world().res<map::floors::FloorEntities>();
  for (const auto& c : cases) {
    const auto root = root_of(c.tile);
    ASSERT_TRUE(root) << fmt::format("{}", c.tile);
    EXPECT_EQ(transform_of(*root), engine::Transform::from_xyz(c.x, c.y, 0))
        << fmt::format("{}", c.tile);
    EXPECT_EQ(world().parent(*root), floors[c.tile.z]) << fmt::format("{}", c.tile);
    EXPECT_EQ(*world().get<engine::Visibility>(*root), engine::Visibility::Inherited);
  }
}

// An item's centre is (16 - e, -16 + e), where e is the elevation summed over the items below it
// and capped at 24. The plank stands on 8 and lands at (8, -8); the coins would stand on 8 + 16 +
// 8 = 32 but stay at (-8, 8).
TEST_F(Drawing, EachItemIsADrawableInItemOrderLiftedByTheItemsBelow) {
  const Position tile{101, 50, 7};
  // Ground, box (8), plank (16), box (8): the second box stands on 24
  // pixels, and so do the coins above it (24 at most, not 32).
  put(tile, {{ids::kGrass, 1},
             {ids::kBox, 1},
             {ids::kPlank, 1},
             {ids::kBox, 1},
             {ids::kCoin, 7},
             {ids::kLamp, 1}});
  t.step();
  const auto root = root_of(tile);
  ASSERT_TRUE(root);
  const auto drawn = children_of(*root);
  ASSERT_EQ(drawn.size(), 6u);
  // The expected second number of the order is 64 plus the item's index for the boxes, the plank
  // and the coins, and 160 plus the index for the lamp, which is a top item: 160 + 5 = 165. Grass
  // on tile (101, 50) takes variant (101 % 2, 50 % 2) = (1, 0), which is cell 1.
  const struct {
    float x, y;
    DrawOrder order;
    std::uint32_t sprite;
  } want[] = {
      {16, -16, {0, 0, tile}, 1},  // grass variant (1, 0) by position
      {16, -16, {1, 65, tile}, 4}, {8, -8, {1, 66, tile}, 5},
      {-8, 8, {1, 67, tile}, 4},   {-8, 8, {1, 68, tile}, 12},  // a pile of 7: picture (0, 1)
      {-8, 8, {1, 165, tile}, 6},
  };
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // The z is copied from the drawable itself, so this comparison pins x and y only; depth is
    // covered by the DrawOrder below.
    EXPECT_EQ(transform_of(drawn[i]),
              engine::Transform::from_xyz(want[i].x, want[i].y, transform_of(drawn[i]).z))
        << "item " << i;
    EXPECT_EQ(*world().get<DrawOrder>(drawn[i]), want[i].order) << "item " << i;
    EXPECT_EQ(record_of(drawn[i]).sprite, want[i].sprite) << "item " << i;
    EXPECT_EQ(record_of(drawn[i]).box_width, 32.0F) << "item " << i;
  }
}

// The log's 64-pixel box is cut into four 32-pixel pieces, listed row by row. Each piece is
// ordered by the tile it covers, not by the tile the log lies on: the box at (0, 0) covers (9, 9,
// 7), one tile up and left of (10, 10, 7), and only the last piece belongs to the log's own tile.
TEST_F(Drawing, ALargeLyingObjectHangsItsPiecesUnderARootOfItsOwn) {
  const Position tile{10, 10, 7};
  put(tile, {{ids::kGrass, 1}, {ids::kLog, 1}, {ids::kBox, 1}});
  t.step();
  const auto root = root_of(tile);
  ASSERT_TRUE(root);
  const auto children = children_of(*root);
  ASSERT_EQ(children.size(), 3u) << "one child per item";
  const engine::Entity large = children[1];
  EXPECT_EQ(world().get<items::material::SpawnedItem>(large), nullptr)
      << "the root of the pieces draws nothing";
  EXPECT_EQ(transform_of(large), engine::Transform::from_xyz(0, 0, 0))
      << "a 64-pixel sprite keeps the corner";

  const auto pieces = children_of(large);
  ASSERT_EQ(pieces.size(), 4u);
  const struct {
    std::array<float, 4> box;
    DrawOrder order;
  } want[] = {
      {{0, 0, 32, 32}, {1, 80, {9, 9, 7}}},
      {{32, 0, 32, 32}, {1, 80, {10, 9, 7}}},
      {{0, 32, 32, 32}, {1, 80, {9, 10, 7}}},
      {{32, 32, 32, 32}, {1, 65, tile}},
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& r = record_of(pieces[i]);
    EXPECT_EQ((std::array{r.box_left, r.box_top, r.box_width, r.box_height}), want[i].box)
        << "piece " << i;
    EXPECT_EQ(*world().get<DrawOrder>(pieces[i]), want[i].order) << "piece " << i;
    // The pieces share the origin of their root; what tells them apart is the box in their record,
    // not their transform.
    EXPECT_EQ(transform_of(pieces[i]).x, 0.0F) << "piece " << i;
    EXPECT_EQ(transform_of(pieces[i]).y, 0.0F) << "piece " << i;
  }
}

TEST_F(Drawing, ATileIsRedrawnWholeAndQueuedTwiceStillHasOneRoot) {
  const Position tile{20, 20, 7};
  put(tile, {{ids::kGrass, 1}, {ids::kBox, 1}});
  t.step();
  const auto first = root_of(tile);
  ASSERT_TRUE(first);

  put(tile, {{ids::kGrass, 1}, {ids::kCoin, 3}});
  // put() has already queued the tile, so this is a second push before the same step. Drawing it
  // twice would leave two roots under floor 7.
  queue(tile);
  t.step();
  const auto second = root_of(tile);
  ASSERT_TRUE(second);
  EXPECT_FALSE(world().alive(*first)) << "the old drawing is gone";
  EXPECT_EQ(children_of(world().res<map::floors::FloorEntities>()[7]).size(), 1u);
  EXPECT_EQ(count_drawables(), 2u);
  EXPECT_EQ(record_of(children_of(*second)[1]).sprite, 10u) << "a pile of 3: picture (2, 0)";

  // Records of despawned drawables are free from the next frame on: a
  // redraw of the same items takes them again instead of growing the buffer.
  const auto records = world().res<items::material::ItemInstances>().records().size();
  queue(tile);
  t.step();
  queue(tile);
  t.step();
  EXPECT_EQ(world().res<items::material::ItemInstances>().records().size(), records);
}

// Three ways for a queued tile to have nothing to draw: it is in the map without items, it was
// drawn and then erased from the map, or it was never there. The first two must also lose their
// old root.
TEST_F(Drawing, EmptiedRemovedAndUnknownTilesAreLeftUndrawn) {
  const Position emptied{1, 1, 7}, removed{2, 2, 7}, unknown{3, 3, 7};
  put(emptied, {{ids::kBox, 1}});
  put(removed, {{ids::kBox, 1}});
  t.step();
  ASSERT_EQ(count_drawables(), 2u);

  put(emptied, {});
  // Erasing from the map queues nothing by itself, so the tile is queued by hand in the next line.
  map().tiles.erase(removed);
  queue(removed);
  queue(unknown);
  t.step();
  EXPECT_TRUE(world().res<items::instancing::ItemState>().roots.empty());
  EXPECT_EQ(count_drawables(), 0u);
  EXPECT_TRUE(children_of(world().res<map::floors::FloorEntities>()[7]).empty());
  // Both records are free again: the next two drawables take them.
  put(unknown, {{ids::kBox, 1}, {ids::kBox, 1}});
  t.step();
  EXPECT_EQ(world().res<items::material::ItemInstances>().records().size(), 2u);
}

// Floor 15 is the last one with an entity. It is queued after the two bad tiles, which shows that
// they do not stop the pass, and the empty queue shows that they are dropped rather than kept for
// a later frame.
TEST_F(Drawing, ATileOnAFloorTheMapDoesNotHaveIsSkipped) {
  put({5, 5, 16}, {{ids::kBox, 1}});
  put({5, 5, 255}, {{ids::kBox, 1}});
  put({5, 5, 15}, {{ids::kBox, 1}});
  t.step();
  EXPECT_FALSE(root_of({5, 5, 16}));
  EXPECT_FALSE(root_of({5, 5, 255}));
  EXPECT_TRUE(root_of({5, 5, 15}));
  EXPECT_TRUE(world().res<items::instancing::ChangedTileQueue>().empty());
}

// Neither put() nor queue() is used here: the event alone has to fill the map and queue the tile
// in time for the one step that follows. The coin sprite's last cell is 8 + 4 * 2 - 1 = 15.
TEST_F(Drawing, ChangedTilesFromTheServerAreDrawnInTheSameFrame) {
  network::events::TileChanged changed;
  changed.position = {30, 30, 7};
  changed.items[0] = std::pair{items::item::ItemId{ids::kGrass}, std::uint8_t{1}};
  changed.items[1] = std::pair{items::item::ItemId{ids::kCoin}, std::uint8_t{60}};
  world().trigger(changed);
  t.step();
  const auto root = root_of({30, 30, 7});
  ASSERT_TRUE(root);
  ASSERT_EQ(children_of(*root).size(), 2u);
  EXPECT_EQ(record_of(children_of(*root)[1]).sprite, 15u) << "a pile of 60: the last picture";
}

// The tile left behind is 20 tiles west of the new centre. It is not queued again, so the move of
// the centre alone has to remove its root and its drawable.
TEST_F(Drawing, ATileThatLeavesTheWindowLosesItsDrawingInTheSameFrame) {
  const Position kept{100, 100, 7}, left_behind{80, 100, 7};
  put(kept, {{ids::kGrass, 1}});
  put(left_behind, {{ids::kGrass, 1}});
  t.step();
  ASSERT_TRUE(root_of(left_behind));

  world().res_mut<map::viewport::ViewportCenter>().edit().center = Position{100, 100, 7};
  t.step();
  EXPECT_FALSE(root_of(left_behind));
  EXPECT_TRUE(root_of(kept));
  EXPECT_EQ(count_drawables(), 1u);
}

// The first step lets the state change take effect; only then is the tile put, so it is queued
// outside the game and must survive the step undrawn.
TEST_F(Drawing, OutsideTheGameNothingIsDrawn) {
  engine::set_next_state(world(), core::GameState::LoginScreen);
  t.step();
  put({4, 4, 7}, {{ids::kBox, 1}});
  t.step();
  EXPECT_FALSE(root_of({4, 4, 7}));
  EXPECT_EQ(world().res<items::instancing::ChangedTileQueue>().size(), 1u)
      << "the tile waits in the queue";
}

// Expects 7 drawables: one for the grass, four pieces of the log, one box and the loose one. The
// floors have only 2 children, since the loose drawable has no tile root.
TEST_F(Drawing, LeavingTheGameTakesEveryDrawingAndStartsTheRecordsAfresh) {
  put({1, 1, 7}, {{ids::kGrass, 1}, {ids::kLog, 1}});
  put({2, 1, 6}, {{ids::kBox, 1}});
  // A drawable outside any tile root goes too.
  const auto group = items::material::group_material(
      world().res<core::sprite::Appearances>(),
      world().res_mut<items::material::LoadedMaterials>().bypass(), "small");
  items::material::spawn_drawable(
      world().commands(), world().res_mut<items::material::ItemInstances>().bypass(), group,
      {items_tests::sprite("small", 1, 1, 4), {0, 0, 0}, {0, 0, 32, 32}}, {0, 0, 0}, {});
  // The drawable was spawned through commands, so they are applied here before the frame runs.
  world().flush();
  t.step();
  ASSERT_EQ(count_drawables(), 7u);
  const auto floor_children = [&] {
    std::size_t n = 0;
    for (engine::Entity floor : world().res<map::floors::FloorEntities>().floors)
      n += children_of(floor).size();
    return n;
  };
  ASSERT_EQ(floor_children(), 2u);
  // Left pending on purpose: the change of state has to empty the queue as well, or this tile
  // would carry over into the next session.
  queue({9, 9, 7});

  engine::set_next_state(world(), core::GameState::LoginScreen);
  t.step();
  EXPECT_EQ(count_drawables(), 0u);
  EXPECT_EQ(floor_children(), 0u) << "no tile or large-sprite root is left";
  EXPECT_TRUE(world().res<items::instancing::ItemState>().roots.empty());
  EXPECT_TRUE(world().res<items::instancing::ChangedTileQueue>().empty());
  EXPECT_TRUE(world().res<items::material::ItemInstances>().records().empty());
  EXPECT_EQ(world().res<items::material::LoadedMaterials>().groups.size(), 2u)
      << "materials outlive the session";

  // The next session starts from record 0.
  engine::set_next_state(world(), core::GameState::InGame);
  t.step();
  put({1, 1, 7}, {{ids::kBox, 1}});
  t.step();
  // The mesh tag holds the index of the drawable's record, so 0 shows that the buffer was refilled
  // from its start.
  EXPECT_EQ(world().get<engine::render::MeshTag>(children_of(*root_of({1, 1, 7}))[0])->value, 0u);
}

}  // namespace
