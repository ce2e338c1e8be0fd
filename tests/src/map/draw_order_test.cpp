// The draw order: keys and depths from the player's position, the order they
// give between floors, layers, rows and columns, the clamping at the grid's
// border, the tile placement by floor and elevation, and which transforms
// the pass rewrites when the player moves or stands still.
#include "map/draw_order.hpp"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/transform/transform.hpp>

#include "player/components.hpp"
#include "src/map/map_app.hpp"

namespace {

using map::draw_order::depth_of;
using map::draw_order::draw_key;
using map::draw_order::DrawOrder;
using map::draw_order::DrawOrigin;
using map_tests::Position;

// The origin of a player standing at `p`.
DrawOrigin origin_at(Position p) { return {p.x - 8, p.y - 6, p.z}; }

// The key is (15 - z) * 1188 + layer * 396 + row * 22 + column, so each floor has three layers of
// 18 rows by 22 columns. With the origin at (92, 94, 7) the player's tile is column 100 - 92 + 2 =
// 10 and row 100 - 94 + 2 = 8, and its ground key is 9504 + 176 + 10 = 9690.
TEST(DrawOrder, KeysAndDepthsAroundThePlayer) {
  const DrawOrigin origin = origin_at({100, 100, 7});
  struct Case {
    const char* name;
    DrawOrder order;
    std::uint32_t key;
    float depth;
  };
  // On floor 15, eight floors below the player, the same x and y move on to column 18 and row 16:
  // 16 * 22 + 18 = 370.
  const Case cases[] = {
      {"ground on the player's tile", {0, 0.0F, {100, 100, 7}}, 9690, 2480640.0F},
      {"creature on the player's tile", {1, 128.0F, {100, 100, 7}}, 10086, 2582144.0F},
      {"11 tiles east: the last column", {1, 0.0F, {111, 100, 7}}, 10097, 10097.0F * 256},
      {"12 tiles east: clamped onto it", {1, 0.0F, {112, 100, 7}}, 10097, 10097.0F * 256},
      {"far north-west: row and column 0", {0, 0.0F, {0, 0, 7}}, 9504, 9504.0F * 256},
      {"floor 15: index 0, shifted 8 rows and columns",
       {0, 5.0F, {100, 100, 15}},
       370,
       370.0F * 256 + 5},
      {"the deepest key of floor 0", {2, 255.0F, {65535, 65535, 0}}, 19007, 19007.0F * 256 + 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(draw_key(c.order, origin), c.key);
    // The depth is key * 256 + sub. Exact comparison works because the largest depth here,
    // 4866047, is below 2^24 and so a whole number a float can hold.
    EXPECT_EQ(depth_of(c.order, origin), c.depth);
  }
}

TEST(DrawOrder, WhatIsDrawnOverWhat) {
  const DrawOrigin origin = origin_at({100, 100, 7});
  const auto d = [&](std::uint32_t layer, float sub, Position p) {
    return depth_of({layer, sub, p}, origin);
  };
  struct Case {
    const char* name;
    float over;
    float under;
  };
  // The layer and floor cases are the tight ones: 9910 against 9888, and 10692 against 10690. A
  // sub of 255 cannot close a gap of even one key, which is worth 256.
  const Case cases[] = {
      {"a creature south over one on the player's tile", d(1, 128, {100, 101, 7}),
       d(1, 128, {100, 100, 7})},
      {"a creature east over one on the player's tile", d(1, 128, {101, 100, 7}),
       d(1, 128, {100, 100, 7})},
      {"layer 1 over layer 0 of any row", d(1, 0, {100, 90, 7}), d(0, 255, {100, 110, 7})},
      {"floor 6 over floor 7", d(0, 0, {90, 90, 6}), d(2, 255, {110, 110, 7})},
      {"a higher sub on one tile", d(1, 129, {100, 100, 7}), d(1, 128, {100, 100, 7})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_GT(c.over, c.under);
  }
}

// Tiles are 32 units wide and y grows upwards. Each floor up moves the corner one tile west and
// north, and elevation 8 moves it 8 units the same way.
TEST(DrawOrder, TileCornersByFloorAndElevation) {
  struct Case {
    Position tile;
    std::uint8_t elevation;
    std::array<float, 2> corner;
  };
  const Case cases[] = {
      {{10, 10, 7}, 0, {320, -320}},
      {{10, 10, 6}, 0, {288, -288}},
      {{10, 10, 8}, 0, {352, -352}},
      {{10, 10, 7}, 8, {312, -312}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{} e {}", c.tile, c.elevation));
    EXPECT_EQ(map::draw_order::tile_corner(c.tile, c.elevation), c.corner);
  }
}

// The entities whose transform the frame's draw-order pass changed.
struct Rewritten {
  std::vector<engine::Entity> entities;
};

void record_rewritten(engine::World& world) {
  auto& out = world.res_mut<Rewritten>().bypass().entities;
  out.clear();
  for (auto [e] : world.query<engine::Entity>(engine::Changed<engine::Transform>{}))
    out.push_back(e);
}

struct DrawOrderPass : map_tests::MapApp {
  engine::Entity player;

  DrawOrderPass() {
    t.insert_resource(Rewritten{});
    // The recorder has to run after the pass, or it would miss the transforms written in the same
    // frame.
    t.app().add_systems(engine::PostUpdate,
                        engine::system<&record_rewritten>().after(map::DrawOrderSet{}));
    player = world().spawn(player::components::Player{}, Position{3, 2, 7});
    t.step();
  }

  engine::Entity thing(DrawOrder order) { return world().spawn(order, engine::Transform{}); }
  float depth(engine::Entity e) { return world().get<engine::Transform>(e)->z; }
  std::vector<engine::Entity> rewritten() {
    // Sorted, so that the comparison does not depend on the order in which the query visits
    // entities.
    auto out = world().res<Rewritten>().entities;
    std::ranges::sort(out);
    return out;
  }
};

TEST_F(DrawOrderPass, TheOriginFollowsThePlayer) {
  // 3 - 8 and 2 - 6 go below zero, so the origin must be signed although positions are not.
  EXPECT_EQ(world().res<DrawOrigin>(), (DrawOrigin{-5, -4, 7}));
  world().insert(player, Position{100, 100, 6});
  t.step();
  EXPECT_EQ(world().res<DrawOrigin>(), (DrawOrigin{92, 94, 6}));
}

TEST_F(DrawOrderPass, MovingRewritesUnclampedDepthsAndStandingStillOnlyChangedKeys) {
  world().insert(player, Position{100, 100, 7});
  const engine::Entity here = thing({1, 128, {100, 100, 7}});
  const engine::Entity west_edge = thing({1, 0, {80, 100, 7}});   // clamped at column 0
  const engine::Entity east_edge = thing({1, 0, {130, 100, 7}});  // clamped at column 21
  t.step();
  EXPECT_EQ(depth(here), 2582144.0F);
  const float west = depth(west_edge);
  const float east = depth(east_edge);

  world().insert(player, Position{101, 100, 7});
  t.step();
  // The origin moves one tile east, so this entity falls from column 10 to 9: one key, or 256
  // units of depth.
  EXPECT_EQ(depth(here), 2582144.0F - 256.0F);
  EXPECT_EQ(depth(west_edge), west);
  EXPECT_EQ(depth(east_edge), east);
  // The edge entities stay clamped at the same column, and an unchanged depth must not mark their
  // transforms as changed.
  EXPECT_EQ(rewritten(), (std::vector<engine::Entity>{here}));

  t.step();
  EXPECT_TRUE(rewritten().empty());
  world().get_mut<DrawOrder>(east_edge).edit().sub = 3;
  world().get_mut<DrawOrder>(west_edge).set_changed();  // same key: same depth, no write
  t.step();
  EXPECT_EQ(depth(east_edge), east + 3);
  EXPECT_EQ(rewritten(), (std::vector<engine::Entity>{east_edge}));
}

}  // namespace
