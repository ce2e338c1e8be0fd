// Missiles: the direction table and flight times, the spawned entity with
// its record, place and draw order under its start floor, the flight along
// the path with its draw-order tile written only on reaching a new tile,
// and the despawn on arrival that gives the slot back.
#include <chrono>
#include <vector>

#include <gtest/gtest.h>
#include <engine/app/app.hpp>
#include <engine/ecs/hierarchy.hpp>
#include <engine/render/material2d.hpp>

#include "core/animation.hpp"
#include "core/sheet_eviction.hpp"
#include "src/core/overlay_app.hpp"
#include "support/log_capture.hpp"

namespace {

using core::effects::EffectInstance;
using core::effects::EffectSlot;
using core::missiles::Missile;
using core_tests::sprite_config;
using map::draw_order::DrawOrder;
using map::position::Position;
using std::chrono::milliseconds;

TEST(MissileFlight, DirectionPicksThePatternCellAndDistanceTheDuration) {
  struct Case {
    int dx;
    int dy;
    std::array<std::uint32_t, 2> pattern;
    milliseconds duration;
  };
  // North is decreasing y; sectors are 45 degrees centred on the directions.
  const Case cases[] = {
      {1, 0, {2, 1}, milliseconds{150}},    // east
      {1, -1, {2, 0}, milliseconds{178}},   // north-east
      {0, -1, {1, 0}, milliseconds{150}},   // north
      {-1, -1, {0, 0}, milliseconds{178}},  // north-west
      {-1, 0, {0, 1}, milliseconds{150}},   // west
      {-1, 1, {0, 2}, milliseconds{178}},   // south-west
      {0, 1, {1, 2}, milliseconds{150}},    // south
      {1, 1, {2, 2}, milliseconds{178}},    // south-east: 150 x 1.1892
      {3, 4, {2, 2}, milliseconds{335}},    // 306.9 degrees; distance 5: 150 x 2.236
      {4, 0, {2, 1}, milliseconds{300}},   {9, 0, {2, 1}, milliseconds{450}},
      {3, -1, {2, 1}, milliseconds{266}},  // 18.4 degrees: still east
      {2, -1, {2, 0}, milliseconds{224}},  // 26.6 degrees: north-east
      {2, 1, {2, 2}, milliseconds{224}},   // 333.4 degrees: south-east
      {3, 1, {2, 1}, milliseconds{266}},   // 341.6 degrees: east again
      {0, 0, {2, 1}, milliseconds{0}},     // another floor of the same column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
    EXPECT_EQ(core::missiles::direction_pattern(static_cast<float>(c.dx), static_cast<float>(c.dy)),
              c.pattern);
    const Position start{100, 100, 7};
    const Position target{static_cast<std::uint16_t>(100 + c.dx),
                          static_cast<std::uint16_t>(100 + c.dy), 6};
    EXPECT_EQ(core::missiles::flight_duration(start, target), c.duration);
  }
}

// Counts, per frame after the flight step, the missiles whose draw order
// was written, and which tile x it then held.
struct OrderWrites {
  std::vector<std::uint16_t> xs;
};
void note_order_writes(engine::World& world) {
  for (auto [order] :
       world.query<const DrawOrder>(engine::With<Missile>{}, engine::Changed<DrawOrder>{})) {
    world.res_mut<OrderWrites>().bypass().xs.push_back(order.position.x);
  }
}

struct Missiles : core_tests::OverlayApp {
  Missiles() {
    // Cells 30 to 38 of a 3 x 3 direction pattern, a box per column.
    auto config = sprite_config("small", 3, 3);
    for (auto& id : config.sprite_ids) id += 20;
    config.boxes = {{1, 1, 30, 30}, {2, 2, 28, 28}, {3, 3, 26, 26}};
    config.shift = {-1, 4};
    add_missile(1, config);
    world().insert_resource(OrderWrites{});
    t.app().add_systems(engine::PostUpdate, engine::system<&note_order_writes>());
  }
  engine::Entity only_missile() {
    const auto missiles = all<Missile>();
    EXPECT_EQ(missiles.size(), 1u);
    return missiles.empty() ? engine::Entity{} : missiles.front();
  }
};

TEST_F(Missiles, LaunchSpawnsTheMissileOnItsStartTileFacingItsTarget) {
  launch(1, {100, 100, 7}, {101, 100, 7});
  const engine::Entity e = only_missile();
  const auto slot = world().get<EffectSlot>(e)->slot;
  // East: pattern (2, 1), cell 1 x 3 + 2, box of column 2.
  EXPECT_EQ(record_of(e), (EffectInstance{35, 0, 3, 3, 26, 26, -1, 4}));
  EXPECT_EQ(world().get<engine::render::MeshTag>(e)->value, slot.index);
  EXPECT_EQ(*world().get<DrawOrder>(e), (DrawOrder{1, 176.0F, {100, 100, 7}}));
  EXPECT_EQ(*world().get<engine::Transform>(e), engine::Transform::from_xyz(3216, -3216, 0));
  EXPECT_EQ(world().parent(e), floor(7));
  EXPECT_EQ(world().get<core::sheet_eviction::SheetUser>(e)->group, "small");
  EXPECT_EQ(*world().get<engine::Visibility>(e), engine::Visibility::Inherited);
  EXPECT_FALSE(world().has<core::animation::SpriteAnimator>(e));
  const auto& m = *world().get<Missile>(e);
  EXPECT_EQ(m.elapsed, engine::Nanos{0});
  EXPECT_EQ(m.duration, milliseconds{150});
  EXPECT_EQ(m.sprite_size, (std::array<float, 2>{32, 32}));
  EXPECT_EQ(m.start, (Position{100, 100, 7}));
  EXPECT_EQ(m.target, (Position{101, 100, 7}));
}

TEST_F(Missiles, ShortListsGiveSpriteZeroAndTheWholeCell) {
  auto config = sprite_config("big", 3, 3);
  config.sprite_ids = {7};
  add_missile(2, config);
  launch(2, {100, 100, 7}, {100, 101, 7});  // south: pattern (1, 2)
  EXPECT_EQ(record_of(only_missile()), (EffectInstance{0, 0, 0, 0, 64, 64, 0, 0}));
  EXPECT_EQ(*world().get<engine::Transform>(only_missile()),
            engine::Transform::from_xyz(3200, -3200, 0));
}

TEST_F(Missiles, FliesAlongItsPathAndWritesItsTileOnlyOnReachingANewOne) {
  launch(1, {100, 100, 7}, {104, 100, 7});  // 300 ms
  const engine::Entity e = only_missile();
  const auto slot = world().get<EffectSlot>(e)->slot;
  t.step_for(milliseconds{100});
  // A third of the way: 3216 + 128 / 3, tile 101.33 rounds to 101.
  EXPECT_NEAR(world().get<engine::Transform>(e)->x, 3216.0F + 128.0F / 3.0F, 0.01F);
  EXPECT_EQ(world().get<engine::Transform>(e)->y, -3216.0F);
  EXPECT_EQ(*world().get<DrawOrder>(e), (DrawOrder{1, 176.0F, {101, 100, 7}}));

  t.step_for(milliseconds{190});
  EXPECT_TRUE(world().alive(e)) << "10 ms short of its target";
  EXPECT_EQ(world().get<DrawOrder>(e)->position.x, 104u);
  t.step();
  EXPECT_FALSE(world().alive(e)) << "despawned on arrival";
  // Written when it appeared, then once per new tile (at 37.5, 112.5, 187.5
  // and 262.5 ms), never in between.
  EXPECT_EQ(world().res<OrderWrites>().xs, (std::vector<std::uint16_t>{100, 101, 102, 103, 104}));

  launch(1, {100, 100, 7}, {101, 100, 7});
  EXPECT_EQ(world().get<EffectSlot>(only_missile())->slot.index, slot.index)
      << "its slot was given back";
}

TEST_F(Missiles, KeepsItsStartFloorWhileMovingTowardsAnotherFloorsPlace) {
  launch(1, {100, 100, 7}, {102, 100, 6});  // 150 x sqrt(2): 212 ms
  const engine::Entity e = only_missile();
  t.step_for(milliseconds{100});
  const float u = 0.1F / 0.212F;
  const float start_x = 3216, target_x = 3280 - 32;  // floor 6 lies a tile left and up
  EXPECT_NEAR(world().get<engine::Transform>(e)->x, start_x + (target_x - start_x) * u, 0.01F);
  EXPECT_NEAR(world().get<engine::Transform>(e)->y, -3216.0F + 32.0F * u, 0.01F);
  EXPECT_EQ(world().get<DrawOrder>(e)->position, (Position{101, 100, 7}));
  EXPECT_EQ(world().parent(e), floor(7));
}

TEST_F(Missiles, OnlyTheFloorDifferingMissileEndsInItsFirstFrame) {
  launch(1, {100, 100, 7}, {100, 100, 6});
  const engine::Entity e = only_missile();
  EXPECT_EQ(record_of(e).sprite, 35u) << "east, as for no direction";
  t.step();
  EXPECT_FALSE(world().alive(e));
}

TEST_F(Missiles, SelfLaunchesUnknownMissilesAndFloorsPastTheMapAreIgnored) {
  support::LogCapture log;
  launch(1, {100, 100, 7}, {100, 100, 7});
  launch(42, {100, 100, 7}, {101, 100, 7});
  launch(1, {100, 100, 16}, {101, 100, 16});
  EXPECT_TRUE(all<Missile>().empty());
  EXPECT_TRUE(records().records().empty());
  EXPECT_FALSE(appearances().sheets.at("small").has_texture());
  const auto warnings = log.texts("core::missiles", spdlog::level::warn);
  ASSERT_EQ(warnings.size(), 2u) << "a launch onto its own tile says nothing";
  EXPECT_EQ(warnings[0],
            "server sent missile MissileId(42), which this client's assets do not have");
  EXPECT_NE(warnings[1].find("floor 16"), std::string::npos) << warnings[1];
}

TEST_F(Missiles, NothingFliesOutsideTheGame) {
  leave_game();
  launch(1, {100, 100, 7}, {101, 100, 7});
  const engine::Entity e = only_missile();
  t.step_for(milliseconds{500});
  EXPECT_TRUE(world().alive(e));
  EXPECT_EQ(world().get<Missile>(e)->elapsed, engine::Nanos{0});
}

}  // namespace
