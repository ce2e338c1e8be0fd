// The effects' records and materials: the record's bytes as the shader reads
// them, the upload of the records, slots given back by removed effects and
// reused, the per-group material cache and its eviction, and what the core
// plugin registers of it.
#include "core/effects.hpp"

#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <engine/app/app.hpp>
#include <engine/assets/server.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include "core/asset_loading.hpp"
#include "core/game_state.hpp"
#include "core/plugin.hpp"
#include "src/core/config_folder.hpp"
#include "src/core/sheet_folder.hpp"
#include "src/core/sheet_material.hpp"

#include "support/record_bytes.hpp"

namespace {

using core::effects::Effect;
using core::effects::EffectInstance;
using core::effects::EffectInstances;
using core::effects::EffectMaterials;
using core::effects::EffectSlot;

using test_support::bytes_of;
using test_support::le32;
// The fields hold different values, so two swapped fields would change the bytes, and the id
// 0x01020304 would show a wrong byte order. The record is eight 4-byte words, 32 bytes in all, the
// second of which stays 0.
TEST(EffectInstance, BytesAreTheShadersRecord) {
  const EffectInstance r{0x01020304, 0, 1.0f, 2.0f, 32.0f, -0.5f, 16.0f, -16.0f};
  // f32 bit patterns: 1.0, 2.0, 32.0, -0.5, 16.0, -16.0.
  EXPECT_EQ(bytes_of(r), le32({0x01020304, 0, 0x3F800000, 0x40000000, 0x42000000, 0xBF000000,
                               0x41800000, 0xC1800000}));
  // A default record has to be 32 zero bytes with nothing left uninitialised, since a slot handed
  // out again is expected to read as zeros in the buffer.
  EXPECT_EQ(bytes_of(EffectInstance{}), std::vector<std::byte>(32, std::byte{0}));
}

// A world with the records and the material cache, systems run by hand.
struct Effects : testing::Test {
  engine::World world;

  // The removal observer is what gives slots back. Without it a despawned effect would keep its
  // slot and the reuse test below would see index 2 first.
  Effects() {
    world.insert_resource(EffectInstances{});
    core::effects::EffectMaterials::setup(world);
    world.add_observer<engine::OnRemove<Effect>>(core::effects::on_remove_effect);
  }

  EffectInstances& records() { return world.res_mut<EffectInstances>().bypass(); }
  const std::vector<std::byte>& buffer() {
    return world.res<EffectMaterials>().buffer.get()->bytes;
  }
  // Tells a rewrite from no rewrite, which comparing the bytes cannot do when the same records are
  // written again.
  std::uint64_t generation() { return world.res<EffectMaterials>().buffer.generation(); }
  void upload() { core::effects::EffectMaterials::upload(world); }

  // An effect holding a fresh slot whose record is `r`.
  engine::Entity spawn(const EffectInstance& r) {
    // The slot is taken before its record can be written. The marker and the slot go on one
    // entity, because removing the marker frees the slot held beside it.
    const auto slot = records().allocate();
    records().update(slot, r);
    return world.spawn(Effect{}, EffectSlot{slot});
  }
};

TEST_F(Effects, BufferStartsAsOneZeroByte) {
  EXPECT_EQ(buffer(), std::vector<std::byte>(1, std::byte{0}));
  upload();
  EXPECT_EQ(buffer().size(), 1u) << "nothing changed, nothing written";
}

// The first effect gets slot 0 and the second slot 1, so the buffer is the 32 bytes of `a`
// followed by the 32 bytes of `b`. The upload also clears the dirty mark, and that mark decides
// whether the next upload writes.
TEST_F(Effects, UploadWritesEveryRecordInSlotOrderOnlyWhenChanged) {
  const EffectInstance a{1, 0, 0, 0, 32, 32, 0, 0};
  const EffectInstance b{2, 0, 4, 4, 8, 8, 1, 1};
  spawn(a);
  spawn(b);
  upload();
  std::vector<std::byte> want = bytes_of(a);
  const auto second = bytes_of(b);
  want.insert(want.end(), second.begin(), second.end());
  EXPECT_EQ(buffer(), want);
  EXPECT_FALSE(records().dirty());

  const auto written = generation();
  upload();
  EXPECT_EQ(generation(), written) << "not dirty: no rewrite";
}

// An upload that finds no buffer must leave the mark set. Clearing it would lose the change, as a
// later upload skips records that are not dirty.
TEST_F(Effects, WithoutTheBufferTheRecordsStayMarked) {
  spawn(EffectInstance{7});
  world.remove_resource<EffectMaterials>();
  upload();
  EXPECT_TRUE(records().dirty());
}

TEST_F(Effects, FreedSlotKeepsItsBytesUntilReusedThenStartsFromZero) {
  const engine::Entity first = spawn(EffectInstance{5, 0, 1, 1, 1, 1, 1, 1});
  const engine::Entity second = spawn(EffectInstance{6, 0, 2, 2, 2, 2, 2, 2});
  upload();
  // A copy, because `buffer()` returns a reference to the live bytes and comparing those with
  // themselves would prove nothing.
  const auto before = buffer();

  world.despawn(second);
  EXPECT_FALSE(records().dirty()) << "giving a slot back uploads nothing";
  upload();
  EXPECT_EQ(buffer(), before);

  // Removing the marker alone gives the slot back too.
  world.remove<Effect>(first);
  // Slot 1 was freed first and slot 0 second, and the last one freed comes out first: 0, then 1.
  // With no free slot left, the third call grows the records to index 2, hence the 3 x 32 bytes
  // below.
  const auto reused = records().allocate();
  EXPECT_EQ(reused.index, 0u) << "last freed, first reused";
  EXPECT_EQ(records().allocate().index, 1u);
  EXPECT_EQ(records().allocate().index, 2u);
  upload();
  ASSERT_EQ(buffer().size(), 3u * 32u);
  // The two reused slots held records 5 and 6 at the last upload. Allocating cleared them, so an
  // effect that takes a slot cannot show its predecessor's sprite.
  EXPECT_EQ(std::vector(buffer().begin(), buffer().begin() + 64),
            std::vector<std::byte>(64, std::byte{0}));
}

// The cache over a sprite model with two sheet groups.
struct Materials : Effects {
  core_tests::SheetFolder folder{"fx.png", "bolts.png"};

  // The base constructor has already set up the material cache, so only the sheets and the
  // eviction observer are added. The two sheets differ in grid and cell size, which makes a mix-up
  // between groups visible.
  Materials() {
    core::sprite::SheetMap sheets;
    sheets.emplace("fx", core::sprite::SpriteSheet{"fx.png", {4, 2}, {32, 32}});
    sheets.emplace("bolts", core::sprite::SpriteSheet{"bolts.png", {8, 8}, {64, 64}});
    world.insert_resource(core::sprite::Appearances{{}, std::move(sheets), folder.server()});
    world.add_observer<core::sheet_eviction::SheetEvicted>(
        core::effects::EffectMaterials::on_sheet_evicted);
  }

  core::effects::EffectGroup look_up(const std::string& group) {
    return core::effects::group_material(world.res<core::sprite::Appearances>(),
                                         world.res_mut<EffectMaterials>().bypass(), group);
  }
  // What the sweep does: the model lets go of the image, then announces it.
  void evict(const std::string& group) {
    world.res_mut<core::sprite::Appearances>().bypass().sheets.at(group).take_texture();
    world.trigger(core::sheet_eviction::SheetEvicted{group, group + ".png"});
  }
};

TEST_F(Materials, FirstUseBuildsTheGroupsMaterialOnItsSheet) {
  const auto fx = look_up("fx");
  const auto& sheet = world.res<core::sprite::Appearances>().sheets.at("fx");
  EXPECT_EQ(fx.mesh.size, (engine::render::Vec2{32, 32}));
  EXPECT_EQ(fx.mesh.anchor, engine::render::Anchor::center());
  // The bit patterns are the floats 4 and 2, the sheet's columns and rows, then 32 and 32, the
  // cell's size in pixels. The material must also share the one records buffer.
  ASSERT_NO_FATAL_FAILURE(core_tests::expect_sheet_material(
      *fx.material.get(), sheet.texture(), {0x40800000, 0x40000000}, {0x42000000, 0x42000000},
      world.res<EffectMaterials>().buffer));

  EXPECT_EQ(look_up("fx").material, fx.material) << "one material per group";
  EXPECT_FALSE(world.res<EffectMaterials>().groups.contains("bolts"))
      << "a group never used gets no entry";
}

TEST_F(Materials, EvictionDropsTheEntryAndTheNextUseBindsTheReloadedSheet) {
  const auto fx = look_up("fx");
  const auto bolts = look_up("bolts");
  // Taken before the eviction, to compare with what the old material holds afterwards.
  const auto old_image = fx.material.get()->texture;

  evict("fx");
  EXPECT_FALSE(world.res<EffectMaterials>().groups.contains("fx"));
  EXPECT_TRUE(world.res<EffectMaterials>().groups.contains("bolts"));
  EXPECT_EQ(fx.material.get()->texture, old_image) << "holders keep their own copy";

  const auto again = look_up("fx");
  // The next use builds a new material and leaves the old one alone, so effects still drawing with
  // the old handle are not disturbed. The new one has the image the sheet gives now.
  EXPECT_NE(again.material, fx.material);
  EXPECT_EQ(again.material.get()->texture,
            world.res<core::sprite::Appearances>().sheets.at("fx").texture());
  EXPECT_EQ(look_up("bolts").material, bolts.material);
}

// The core plugin's share: the records exist from the start, the buffer
// from the first frame, and the upload runs only in the game.
TEST(CorePluginEffects, RecordsGoUpOnlyInTheGame) {
  core_tests::ConfigFolder folder;
  core_tests::WorkingDirectory cwd{folder.dir.path()};
  engine::testing::TestApp t;
  t.app().init_state(core::GameState::LoadingAssets);
  t.insert_resource(core::assets::GameAssetsLoaded{});
  t.insert_resource(engine::assets::AssetServer(folder.assets()));
  t.app().add_plugin<core::CorePlugin>();
  engine::World& world = t.world();
  ASSERT_TRUE(world.has_resource<EffectInstances>());
  EXPECT_FALSE(world.res<EffectInstances>().dirty());

  t.step();
  ASSERT_TRUE(world.has_resource<EffectMaterials>());
  // Allocating a slot is enough to mark the records dirty; no `update` call is needed.
  world.res_mut<EffectInstances>().bypass().allocate();
  t.step();
  EXPECT_TRUE(world.res<EffectInstances>().dirty()) << "not in the game: no upload";
  EXPECT_EQ(world.res<EffectMaterials>().buffer.get()->bytes.size(), 1u);

  // The state change and the upload both happen within the following step: the buffer goes from
  // its single starting byte to one record of 32 bytes.
  engine::set_next_state(world, core::GameState::InGame);
  t.step();
  EXPECT_FALSE(world.res<EffectInstances>().dirty());
  EXPECT_EQ(world.res<EffectMaterials>().buffer.get()->bytes.size(), 32u);
}

}  // namespace
