// Map effects: one entity per offset with its record, place and draw order
// under its floor, its lifetime with and without a counted animation, its
// record following the animator, its slot given back and reused, and the
// clean-up when the game is left.
#include <algorithm>
#include <chrono>
#include <cstring>

#include <gtest/gtest.h>
#include <engine/ecs/hierarchy.hpp>
#include <engine/render/material2d.hpp>

#include "core/animation.hpp"
#include "core/sheet_eviction.hpp"
#include "src/core/overlay_app.hpp"
#include "support/log_capture.hpp"

namespace {

using core::effects::Effect;
using core::effects::EffectInstance;
using core::effects::EffectMaterials;
using core::effects::EffectSlot;
using core::sprite::LoopType;
using core::sprite::PhasedAnimation;
using core::sprite::PhaseRange;
using core::sprite::SpriteAnimation;
using core::sprite::UniformAnimation;
using core_tests::sprite_config;
using map::draw_order::DrawOrder;
using map::position::Position;
using std::chrono::milliseconds;

struct MapEffects : core_tests::OverlayApp {
  // The effects in the order their slots were taken.
  std::vector<engine::Entity> effects_by_slot() {
    // Sorting by slot equals spawn order only while no slot has been recycled: a newer effect in a
    // freed low slot comes before older ones. Missiles also hold an EffectSlot but are not listed,
    // since the query asks for Effect.
    auto effects = all<Effect>();
    std::ranges::sort(effects, {},
                      [&](engine::Entity e) { return world().get<EffectSlot>(e)->slot.index; });
    return effects;
  }
};

TEST_F(MapEffects, OneEffectPerOffsetWithTheRecordOfItsPattern) {
  // 3 x 2 patterns; boxes for columns 0 and 1 only.
  auto config = sprite_config("small", 3, 2);
  config.boxes = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  config.shift = {3, -2};
  add_effect(5, config);
  // The same offset twice gives two effects on one tile.
  show(5, {10, 7, 7}, {{0, 0}, {1, 0}, {2, -1}, {0, 0}});

  struct Want {
    Position tile;
    // The pattern comes from the tile the offset leads to, not from the offset. Tile (10, 7) gives
    // (1, 1) and so sprite 10 + 1 * 3 + 1 = 14; tile (12, 6) gives (0, 0) and so sprite 10.
    core::sprite::Pattern pattern;  // (x mod 3, y mod 2, 0)
    std::uint32_t sprite_id;        // 10 + py * 3 + px
    std::array<float, 4> box;
  };
  const Want want[] = {
      {{10, 7, 7}, {1, 1, 0}, 14, {5, 6, 7, 8}},
      {{11, 7, 7}, {2, 1, 0}, 15, {0, 0, 32, 32}},  // no box for column 2: the whole cell
      {{12, 6, 7}, {0, 0, 0}, 10, {1, 2, 3, 4}},
      {{10, 7, 7}, {1, 1, 0}, 14, {5, 6, 7, 8}},
  };
  const auto effects = effects_by_slot();
  // Stops the test on a wrong count, because the loop indexes want by the number of effects found.
  ASSERT_EQ(effects.size(), std::size(want));
  for (std::size_t i = 0; i < effects.size(); ++i) {
    SCOPED_TRACE(i);
    const engine::Entity e = effects[i];
    const auto slot = world().get<EffectSlot>(e)->slot;
    EXPECT_EQ(slot.index, i);
    // The mesh tag is what links the drawn entity to its record, so it must equal the slot index.
    EXPECT_EQ(world().get<engine::render::MeshTag>(e)->value, slot.index);
    EXPECT_EQ(record_of(e), (EffectInstance{want[i].sprite_id, 0, want[i].box[0], want[i].box[1],
                                            want[i].box[2], want[i].box[3], 3, -2}));
    // The draw order holds the effect's own tile with the offset applied, while the parent below
    // is the floor entity for that tile's z.
    EXPECT_EQ(*world().get<DrawOrder>(e), (DrawOrder{1, 144.0F, want[i].tile}));
    EXPECT_EQ(world().parent(e), floor(7));
    EXPECT_EQ(world().get<core::sheet_eviction::SheetUser>(e)->group, "small");
    EXPECT_EQ(*world().get<engine::Visibility>(e), engine::Visibility::Inherited);
    EXPECT_EQ(world().get<engine::render::MeshMaterial2d>(e)->material,
              world().res<EffectMaterials>().groups.at("small").material);
    EXPECT_EQ(world().get<core::animation::SpriteAnimator>(e)->pattern_index, want[i].pattern);
  }
}

TEST_F(MapEffects, EmptyOffsetsSpawnNothingButLoadTheSheetAndBuildTheMaterial) {
  add_effect(5, sprite_config("big"));
  // A known effect without offsets still prepares its sheet and material, but takes no slot. An
  // unknown effect or floor, tested further down, loads nothing at all.
  show(5, {10, 7, 7}, {});
  EXPECT_TRUE(all<Effect>().empty());
  EXPECT_TRUE(records().records().empty());
  EXPECT_TRUE(appearances().sheets.at("big").has_texture());
  EXPECT_TRUE(world().res<EffectMaterials>().groups.contains("big"));
}

TEST_F(MapEffects, OffsetsWrapAroundTheSixteenBitGrid) {
  add_effect(5, sprite_config("small"));
  // Coordinates are unsigned 16-bit: 0 - 1 becomes 65535 and 65535 + 1 becomes 0, on each axis
  // separately. No slot was freed before, so slot order here is also the order of the offsets.
  show(5, {0, 65535, 3}, {{-1, 0}, {0, 1}, {-1, 1}});
  std::vector<Position> tiles;
  for (engine::Entity e : effects_by_slot()) tiles.push_back(world().get<DrawOrder>(e)->position);
  EXPECT_EQ(tiles, (std::vector<Position>{{65535, 65535, 3}, {0, 0, 3}, {65535, 0, 3}}));
}

// A tile is 32 pixels and y grows upwards, so tile (100, 100) on floor 7 lies at (3200, -3200).
// The small sprite adds half a tile on both axes, giving (3216, -3216). On floor 15 the floor term
// is 7 - 15 = -8 tiles, which moves the tall sprite 256 pixels right and down; only its 32-pixel x
// axis gets the extra 16.
TEST_F(MapEffects, PlacementFollowsTheFloorAndShiftsSpritesOfAtMost32Pixels) {
  struct Case {
    const char* group;
    Position tile;
    float x;
    float y;
  };
  // Floor z lies (7 - z) tiles up and left; 32-pixel axes move half a tile.
  const Case cases[] = {
      {"small", {100, 100, 7}, 3216, -3216},
      {"big", {100, 100, 7}, 3200, -3200},
      {"wide", {100, 100, 5}, 3200 - 64, 64 - 3200 - 16},
      {"tall", {3, 2, 15}, 96 + 256 + 16, -256 - 64},
  };
  std::uint16_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    add_effect(id, sprite_config(c.group));
    show(id, c.tile, {{0, 0}});
    // No frame is stepped between cases, so the earlier effects are still alive and the newest one
    // holds the highest slot.
    const engine::Entity e = effects_by_slot().back();
    EXPECT_EQ(*world().get<engine::Transform>(e), engine::Transform::from_xyz(c.x, c.y, 0));
    EXPECT_EQ(world().parent(e), floor(c.tile.z));
    ++id;
  }
}

TEST_F(MapEffects, UnknownEffectsAndFloorsPastTheMapAreLoggedAndIgnored) {
  support::LogCapture log;
  add_effect(5, sprite_config("big"));
  show(99, {10, 7, 7}, {{0, 0}});
  // Floor 16 is one past the highest floor, 15, which the placement test uses. The effect itself
  // is known, so the floor alone causes this rejection.
  show(5, {10, 7, 16}, {{0, 0}});
  EXPECT_TRUE(all<Effect>().empty());
  EXPECT_TRUE(records().records().empty());
  EXPECT_FALSE(appearances().sheets.at("big").has_texture())
      << "nothing loaded for an ignored effect";
  const auto warnings = log.texts("core::effects", spdlog::level::warn);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "server sent effect EffectId(99), which this client's assets do not have");
  EXPECT_NE(warnings[1].find("floor 16"), std::string::npos) << warnings[1];
}

TEST(EffectLifetime, OnePassOfAnEndlessAnimationElseUntimedOrCounted) {
  using Kind = LoopType::Kind;
  // Infinite and ping-pong animations have no end of their own, so the lifetime is the length of
  // one pass: 5 phases of 100 ms give 500 ms. A counted animation gives no lifetime, because its
  // own end decides. When the phases add up to zero, the 300 ms fallback applies, even to a
  // counted animation.
  const LoopType infinite{Kind::Infinite, 0};
  const LoopType ping_pong{Kind::PingPong, 0};
  const LoopType counted{Kind::Counted, 2};
  struct Case {
    const char* name;
    SpriteAnimation animation;
    std::optional<milliseconds> lifetime;
  };
  const Case cases[] = {
      {"no animation", {}, milliseconds{300}},
      {"no phases", {UniformAnimation{0, milliseconds{100}, infinite}}, milliseconds{300}},
      {"zero-length phases", {UniformAnimation{4, milliseconds{0}, infinite}}, milliseconds{300}},
      {"empty range list", {PhasedAnimation{infinite, {}}}, milliseconds{300}},
      {"zero ranges", {PhasedAnimation{infinite, {{0, 0}, {0, 0}}}}, milliseconds{300}},
      {"zero ranges, counted", {PhasedAnimation{counted, {{0, 0}}}}, milliseconds{300}},
      {"uniform, infinite", {UniformAnimation{5, milliseconds{100}, infinite}}, milliseconds{500}},
      {"uniform, ping-pong",
       {UniformAnimation{5, milliseconds{100}, ping_pong}},
       milliseconds{500}},
      {"fixed ranges",
       {PhasedAnimation{infinite, {{100, 100}, {0, 0}, {50, 50}}}},
       milliseconds{150}},
      {"uniform, counted", {UniformAnimation{5, milliseconds{100}, counted}}, std::nullopt},
      {"ranges, counted", {PhasedAnimation{counted, {{10, 20}}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = core::effects::effect_lifetime(c.animation);
    // Presence is compared first and ends the test on a mismatch, so both optionals can be read
    // below.
    ASSERT_EQ(got.has_value(), c.lifetime.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.lifetime);
    }
  }
  // Ranged phases draw one duration each from their range.
  const SpriteAnimation ranged{PhasedAnimation{infinite, {{100, 200}, {10, 20}}}};
  // The draw differs from call to call, so it is repeated. The bounds are the sums of the range
  // ends: 100 + 10 = 110 and 200 + 20 = 220.
  for (int i = 0; i < 50; ++i) {
    const auto got = *core::effects::effect_lifetime(ranged);
    EXPECT_GE(got, milliseconds{110});
    EXPECT_LE(got, milliseconds{220});
  }
  // A pass too long for the clock saturates rather than wrapping to a short life.
  const SpriteAnimation endless{
      UniformAnimation{4'000'000'000u, milliseconds{4'000'000'000}, infinite}};
  // 4e9 phases of 4e9 ms make 1.6e19 ms, more than a signed 64-bit count can hold even before the
  // conversion to nanoseconds.
  EXPECT_EQ(*core::effects::effect_lifetime(endless), engine::Nanos::max());
}

TEST_F(MapEffects, AnEffectLivesItsLifetimeOrUntilItsCountedAnimationEnds) {
  using Kind = LoopType::Kind;
  struct Case {
    const char* name;
    SpriteAnimation animation;
    // For counted animations this is phases times duration times loops: 2 * 100 ms * 2 = 400 ms
    // for the one counted twice. These have no lifetime timer, so the animation's end must remove
    // them on the same frame a timer would.
    milliseconds lives;
  };
  const Case cases[] = {
      {"no animation", {}, milliseconds{300}},
      {"uniform, infinite",
       {UniformAnimation{5, milliseconds{100}, {Kind::Infinite, 0}}},
       milliseconds{500}},
      {"counted once",
       {UniformAnimation{3, milliseconds{100}, {Kind::Counted, 1}}},
       milliseconds{300}},
      {"counted twice",
       {UniformAnimation{2, milliseconds{100}, {Kind::Counted, 2}}},
       milliseconds{400}},
  };
  std::uint16_t id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto config = sprite_config("small");
    config.sprite_ids = {10, 11, 12, 13, 14};
    config.animation = c.animation;
    add_effect(id, config);
    show(id, {10, 7, 7}, {{0, 0}});
    // Also proves that the effect of the previous case is gone before the next one is timed.
    ASSERT_EQ(all<Effect>().size(), 1u);
    // A frame is 10 ms, so this stops one frame early and the single step after it must remove the
    // effect.
    t.step_for(c.lives - milliseconds{10});
    EXPECT_EQ(all<Effect>().size(), 1u) << "still playing one frame before its end";
    t.step();
    EXPECT_TRUE(all<Effect>().empty());
    ++id;
  }
}

TEST_F(MapEffects, RecordsFollowTheAnimatorOnlyWhenItMoves) {
  auto config = sprite_config("small");
  config.sprite_ids = {20, 21, 22};
  config.animation = {UniformAnimation{3, milliseconds{100}, {LoopType::Kind::Infinite, 0}}};
  add_effect(5, config);
  show(5, {10, 7, 7}, {{0, 0}});
  const engine::Entity e = all<Effect>().front();
  EXPECT_EQ(record_of(e).sprite, 20u);

  t.step();  // the first record goes up
  // Held by reference, so the later generation checks read the live buffer. The generation is
  // noted only after the first step, since that step's upload would otherwise count as a rewrite.
  const auto& buffer = world().res<EffectMaterials>().buffer;
  const auto uploaded = buffer.generation();
  // With the first step this makes 90 ms, still inside the first 100 ms phase. The next 10 ms
  // reach the second phase, which switches the sprite from 20 to 21.
  t.step_for(milliseconds{80});
  EXPECT_EQ(buffer.generation(), uploaded) << "no phase change, no rewrite";

  t.step_for(milliseconds{10});  // 100 ms since the spawn
  EXPECT_EQ(record_of(e).sprite, 21u);
  EXPECT_NE(buffer.generation(), uploaded);
  // The upload happened in the same frame as the phase change and lowered the flag again.
  EXPECT_FALSE(records().dirty());
  std::uint32_t first_word = 0;
  // The sprite id is the first word of a record, and this effect holds slot 0, so the start of the
  // buffer shows whether the new sprite really arrived there.
  std::memcpy(&first_word, buffer.get()->bytes.data(), sizeof first_word);
  EXPECT_EQ(first_word, 21u);
}

TEST_F(MapEffects, AFinishedEffectsSlotIsReusedByTheNextEffectOrMissile) {
  auto short_lived = sprite_config("small");
  auto long_lived = sprite_config("small");
  long_lived.animation = {UniformAnimation{5, milliseconds{100}, {LoopType::Kind::Infinite, 0}}};
  add_effect(1, short_lived);
  add_effect(2, long_lived);
  add_missile(3, sprite_config("small", 3, 3));
  show(1, {10, 7, 7}, {{0, 0}});
  show(2, {10, 7, 7}, {{0, 0}});
  // This copies the record, so it can be compared after the slot has been freed.
  const auto stamped = records().records()[0];
  // The effect without an animation ends at 300 ms and frees slot 0, while the five-phase one
  // lasts 500 ms and keeps slot 1.
  t.step_for(milliseconds{300});
  ASSERT_EQ(all<Effect>().size(), 1u);
  EXPECT_EQ(records().records()[0], stamped) << "a freed record keeps its bytes";

  // Effects and missiles take their slots from the same records, so a missile can inherit a slot
  // that an effect gave back.
  launch(3, {10, 7, 7}, {11, 7, 7});
  const auto missile = all<core::missiles::Missile>().front();
  EXPECT_EQ(world().get<EffectSlot>(missile)->slot.index, 0u) << "the freed slot first";
  show(1, {10, 7, 7}, {{0, 0}});
  // Slots 0 and 1 are held by the missile and the long effect, so this one grows the records to a
  // third entry.
  EXPECT_EQ(world().get<EffectSlot>(effects_by_slot().back())->slot.index, 2u);
  EXPECT_EQ(records().records().size(), 3u);
}

TEST_F(MapEffects, LeavingTheGameRemovesEverythingAndTheNextGameStartsAtSlotZero) {
  add_effect(1, sprite_config("small"));
  add_missile(2, sprite_config("small", 3, 3));
  show(1, {10, 7, 7}, {{0, 0}, {1, 0}});
  // The missile holds slot 2: its release comes after the records were
  // emptied and must leave the new ones alone.
  launch(2, {10, 7, 7}, {20, 7, 7});
  // Copied now because leaving the game despawns the missile, and its component goes with it.
  const auto old_slot = world().get<EffectSlot>(all<core::missiles::Missile>().front())->slot;
  ASSERT_EQ(old_slot.index, 2u);

  leave_game();
  EXPECT_TRUE(all<Effect>().empty());
  EXPECT_TRUE(all<core::missiles::Missile>().empty());
  EXPECT_TRUE(records().records().empty());
  EXPECT_FALSE(records().dirty());
  // Repeats the late release by hand on the emptied records. Were it accepted, index 2 would be on
  // the free list and the next effect would not start at slot 0.
  records().release(old_slot);

  // Observers still act outside the game; nothing ages there.
  enter_game();
  show(1, {10, 7, 7}, {{0, 0}});
  const auto effects = effects_by_slot();
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(world().get<EffectSlot>(effects[0])->slot.index, 0u);
  EXPECT_EQ(records().records().size(), 1u);
}

TEST_F(MapEffects, NothingAgesOutsideTheGame) {
  add_effect(1, sprite_config("small"));
  leave_game();
  show(1, {10, 7, 7}, {{0, 0}});
  // Well past the 300 ms an effect without an animation lives in the game. It was still spawned
  // after leaving, so only the ageing stops there, not the showing.
  t.step_for(milliseconds{500});
  EXPECT_EQ(all<Effect>().size(), 1u);
}

}  // namespace
