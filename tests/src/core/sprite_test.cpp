/*
 * Checks three parts of the sprite model: how phase, pattern and layer become a place in the
 * sprite list, how long an animation phase lasts, and how sheet images are loaded when first asked
 * for. The first two parts are plain calls on small configurations built by helpers. The third
 * uses a fixture that ties a real asset folder, an asset server and an Appearances object
 * together. There a sheet starts without an image, get_sheet requests it, and take_texture empties
 * the slot so that the next get_sheet loads again.
 */
#include "core/sprite.hpp"

#include <set>

#include <gtest/gtest.h>

#include "src/core/sheet_folder.hpp"

namespace {

using core::sprite::Appearances;
using core::sprite::PhaseRange;
using core::sprite::SpriteAnimation;
using core::sprite::SpriteConfig;
using core::sprite::SpriteConfigs;
using core::sprite::SpriteSheet;
using std::chrono::milliseconds;

// Sets just the sizes that the position arithmetic multiplies by. The sprite list is left for the
// test to fill, as the position can be computed without it.
SpriteConfig pattern_config(std::uint32_t px, std::uint32_t py, std::uint32_t pz,
                            std::uint32_t layers) {
  SpriteConfig c;
  c.pattern_x = px;
  c.pattern_y = py;
  c.pattern_z = pz;
  c.layers = layers;
  return c;
}

TEST(SpriteIndex, FollowsLayersWithinPatternWithinPhase) {
  struct Case {
    SpriteConfig config;
    std::uint32_t phase;
    core::sprite::Pattern pattern;
    std::uint32_t layer;
    std::uint32_t expected;
  };
  // The position nests phase, z, y, x and layer, with the layer changing fastest. For sizes 2, 3,
  // 2 with 2 layers, phase 1, pattern {1, 2, 1} and layer 1: 1 * 2 + 1 = 3, then 3 * 3 + 2 = 11,
  // then 11 * 2 + 1 = 23, then 23 * 2 + 1 = 47. In the last case one phase holds 0x10000 * 0x10000
  // = 2^32 sprites, which wraps to 0, so phase 1 starts at 0 again.
  const Case cases[] = {
      {pattern_config(1, 1, 1, 1), 0, {0, 0, 0}, 0, 0},
      {pattern_config(2, 2, 1, 1), 0, {1, 0, 0}, 0, 1},
      {pattern_config(2, 2, 1, 1), 0, {0, 1, 0}, 0, 2},
      {pattern_config(2, 2, 1, 1), 0, {1, 1, 0}, 0, 3},
      {pattern_config(4, 1, 1, 2), 0, {3, 0, 0}, 1, 7},
      {pattern_config(4, 1, 1, 2), 1, {0, 0, 0}, 0, 8},
      {pattern_config(2, 3, 2, 2), 1, {1, 2, 1}, 1, 2 * (((1 * 2 + 1) * 3 + 2) * 2 + 1) + 1},
      // 32-bit arithmetic wraps rather than overflowing.
      {pattern_config(0x10000, 0x10000, 1, 1), 0, {0, 1, 0}, 0, 0x10000},
      {pattern_config(0x10000, 0x10000, 1, 1), 1, {0, 0, 0}, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::sprite::sprite_position(c.config, c.phase, c.pattern, c.layer), c.expected)
        << "phase " << c.phase << " layer " << c.layer;
  }
}

TEST(SpriteIndex, PositionPastTheListReadsSpriteZero) {
  // Two patterns make two sprites per phase. Pattern x = 1 in phase 0 is position 1, the id 41;
  // phase 1 starts at position 2, one past the two ids, and gives 0 instead of reading beyond the
  // list.
  auto c = pattern_config(2, 1, 1, 1);
  c.sprite_ids = {40, 41};
  EXPECT_EQ(core::sprite::sprite_at(c, 0, {1, 0, 0}, 0), 41U);
  EXPECT_EQ(core::sprite::sprite_at(c, 1, {0, 0, 0}, 0), 0U);
}

// The braces give one range per phase, as {minimum, maximum} in milliseconds. The first member of
// PhasedAnimation keeps its default value.
SpriteAnimation phases(std::vector<PhaseRange> ranges) {
  return SpriteAnimation{core::sprite::PhasedAnimation{{}, std::move(ranges)}};
}

TEST(PhaseDuration, FixedDurations) {
  const SpriteAnimation uniform{core::sprite::UniformAnimation{4, milliseconds{150}, {}}};
  struct Case {
    const char* name;
    SpriteAnimation animation;
    std::uint32_t phase;
    milliseconds expected;
  };
  // A uniform animation gives its one duration for whatever phase is asked, even 99 of 4. A phased
  // one looks the phase up and gives zero past its list. When the maximum is below the minimum the
  // minimum wins, so {200, 100} lasts 200 ms.
  const Case cases[] = {
      {"no animation", SpriteAnimation{}, 0, milliseconds{0}},
      {"uniform", uniform, 0, milliseconds{150}},
      {"uniform past its phase count", uniform, 99, milliseconds{150}},
      {"equal ends", phases({{100, 100}}), 0, milliseconds{100}},
      {"maximum below minimum", phases({{200, 100}}), 0, milliseconds{200}},
      {"zero range", phases({{0, 0}}), 0, milliseconds{0}},
      {"past the list", phases({{100, 100}}), 1, milliseconds{0}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.animation.phase_duration(c.phase), c.expected) << c.name;
}

TEST(PhaseDuration, RangeDrawsEveryValueBetweenItsEnds) {
  const auto anim = phases({{50, 60}});
  std::set<std::int64_t> seen;
  // Both ends count, so 50 to 60 has 11 possible values. The loop stops as soon as all have been
  // seen; the cap on draws makes a value that never comes up fail the size check below instead of
  // hanging the test.
  for (int i = 0; i < 100'000 && seen.size() < 11; ++i) {
    const auto ms = anim.phase_duration(0).count();
    ASSERT_GE(ms, 50);
    ASSERT_LE(ms, 60);
    seen.insert(ms);
  }
  EXPECT_EQ(seen.size(), 11U);
}

TEST(SpriteAnimation, TimedPhases) {
  // A phase counts as timed when its range reaches above zero: {0, 5} does although a draw may
  // give 0, while {0, 0} and an index past the list do not.
  const auto anim = phases({{0, 0}, {0, 5}, {7, 7}});
  EXPECT_EQ(anim.phase_count(), 3U);
  EXPECT_FALSE(anim.is_timed(0));
  EXPECT_TRUE(anim.is_timed(1));
  EXPECT_TRUE(anim.is_timed(2));
  EXPECT_FALSE(anim.is_timed(3));
  EXPECT_EQ(SpriteAnimation{}.phase_count(), std::nullopt);
  EXPECT_FALSE(
      (SpriteAnimation{core::sprite::UniformAnimation{3, milliseconds{0}, {}}}.is_timed(0)));
}

// A sprite model with one item, one effect and one sheet group, whose image
// is in a real asset folder.
struct Model : testing::Test {
  // Members are built in the order they are declared: the server comes from the folder, and make()
  // hands the server to Appearances. Moving appearances above server would use the server before
  // it exists.
  core_tests::SheetFolder folder{"ground.png"};
  engine::assets::AssetServer server = folder.server();
  Appearances appearances = make();

  // The same configuration is stored as item 5 and as effect 6. Id 6 is therefore present in one
  // map and absent from the other, which the death test below relies on.
  Appearances make() {
    SpriteConfigs configs;
    SpriteConfig ground;
    ground.id = 5;
    ground.group = "ground";
    auto item = std::make_shared<const SpriteConfig>(ground);
    configs.items.emplace(core::sprite::ItemId{5}, item);
    configs.effects.emplace(core::sprite::EffectId{6}, item);
    core::sprite::SheetMap sheets;
    sheets.emplace("ground", SpriteSheet{"ground.png", {32, 32}, {32, 32}});
    return Appearances{std::move(configs), std::move(sheets), server};
  }
};

TEST_F(Model, SheetImageIsRequestedOnceOnFirstUse) {
  // Read through the sheet map directly, because get_sheet would itself request the image and hide
  // the state before first use.
  EXPECT_FALSE(appearances.sheets.at("ground").has_texture());
  const auto& first = appearances.get_sheet("ground");
  const auto& second = appearances.get_sheet("ground");
  EXPECT_EQ(&first, &second);
  const auto handle = first.texture();
  EXPECT_EQ(handle, second.texture());
  // The handle is there at once; the pixels of "sheets/ground.png" follow,
  // kept for the GPU only.
  ASSERT_EQ(core_tests::wait_loaded(server, handle), engine::assets::LoadState::Loaded);
  // The width is that of the picture in the file. It differs from the 32 x 32 sizes given to the
  // sheet in make(), which do not change the image.
  EXPECT_EQ(server.get(handle)->width(), 2U);
  EXPECT_FALSE(server.get(handle)->keep_cpu_copy());
}

TEST_F(Model, UnloadedSheetStartsANewLoadOnItsNextUse) {
  // The id is kept and not the handle, since a handle held here would keep the image known to the
  // server after the reset below.
  const auto first_id = appearances.get_sheet("ground").texture().id();
  auto taken = appearances.sheets.at("ground").take_texture();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->id(), first_id);
  EXPECT_FALSE(appearances.sheets.at("ground").take_texture()) << "an empty slot gives nothing";
  taken.reset();  // the last handle: the server forgets the image
  EXPECT_NE(appearances.get_sheet("ground").texture().id(), first_id);
}

TEST_F(Model, ItemLookup) { EXPECT_EQ(appearances.get_item(core::sprite::ItemId{5})->id, 5); }

using ModelDeathTest = Model;

// Each EXPECT_EXIT runs its statement in a child process, so the exit ends that child and the
// fixture here stays as it was. The expected texts are regular expressions, hence the escaped
// brackets.
TEST_F(ModelDeathTest, ConfigurationMismatchesStopTheProgram) {
  EXPECT_EXIT(appearances.get_item(core::sprite::ItemId{9}), testing::ExitedWithCode(EXIT_FAILURE),
              "item ItemId\\(9\\) is in items.json but missing from sprite.json");
  // Effects are a separate map: their ids are no item ids.
  EXPECT_EXIT(appearances.get_item(core::sprite::ItemId{6}), testing::ExitedWithCode(EXIT_FAILURE),
              "item ItemId\\(6\\) is in items.json");
  EXPECT_EXIT(appearances.get_sheet("water"), testing::ExitedWithCode(EXIT_FAILURE),
              "sprite group \"water\" is in sprite.json but missing from sheets.json");
  // The sheet exists but its image was never requested in this process: texture() does not load on
  // demand, it stops the program.
  EXPECT_EXIT(appearances.sheets.at("ground").texture(), testing::ExitedWithCode(EXIT_FAILURE),
              "sprite sheet texture not loaded — access via Appearances::get_sheet");
}

}  // namespace
