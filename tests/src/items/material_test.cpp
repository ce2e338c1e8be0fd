// The records and materials of map items: the record's bytes as the shader
// reads them, the drawable and what it carries, slots taken, freed and
// reused, the upload of the records, the refresh of animated records and the
// per-group material cache with its eviction.
#include "items/material.hpp"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <engine/app/app.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

#include "core/animation.hpp"
#include "src/core/sheet_folder.hpp"
#include "src/core/sheet_material.hpp"

#include "support/record_bytes.hpp"

namespace {

using core::sprite::SpriteConfig;
using engine::Entity;
using items::material::DrawnSprite;
using items::material::GroupMaterial;
using items::material::ItemInstance;
using items::material::ItemInstances;
using items::material::LoadedMaterials;
using items::material::SpawnedItem;
using map::draw_order::DrawOrder;

using test_support::bytes_of;
using test_support::le32;
// Each field has its own value, and the sprite number has four different bytes, so a swapped
// field, a wrong byte order or padding between fields changes the result. The floats are checked
// by their IEEE 754 bits: 32.0 is 0x42000000, 0.5 is 0x3F000000 and -1.0 is 0xBF800000.
TEST(ItemInstance, BytesAreTheShadersRecord) {
  const ItemInstance r{0xA1B2C3D4, 0, 32.0F, 0.5F, 64.0F, 2.0F, -1.0F, 8.0F};
  // Sprite, a zero word, the box (left, top, width, height), the shift.
  EXPECT_EQ(bytes_of(r), le32({0xA1B2C3D4, 0, 0x42000000, 0x3F000000, 0x42800000, 0x40000000,
                               0xBF800000, 0x41000000}));
  // Eight words of four bytes make 32, with no padding. A default record must be all zero bytes.
  EXPECT_EQ(bytes_of(ItemInstance{}), std::vector<std::byte>(32, std::byte{0}));
}

// Two pattern columns and one of everything else mean that each animation phase takes two sprite
// ids: the id shown is at index phase * 2 + column. With {3, 4} column 1 shows 4; with {5, 0, 6,
// 0, 5, 0} column 0 shows 5, 6 and 5 in phases 0, 1 and 2. A list of one id serves column 0 only.
core::sprite::SpriteConfigHandle config(const std::string& group,
                                        std::vector<std::uint32_t> sprite_ids,
                                        core::sprite::SpriteAnimation animation = {},
                                        std::array<float, 2> shift = {0, 0}) {
  SpriteConfig c;
  c.group = group;
  c.pattern_x = 2;
  c.pattern_y = c.pattern_z = c.layers = 1;
  c.sprite_ids = std::move(sprite_ids);
  c.animation = std::move(animation);
  c.shift = shift;
  return std::make_shared<const SpriteConfig>(std::move(c));
}

// A world with the records, the buffer, the removal observer and a sprite
// model of two groups; commands applied by hand.
struct Drawables : testing::Test {
  // Declared before the world, so it is destroyed after it: the world's Appearances holds this
  // folder's asset server.
  core_tests::SheetFolder folder{"ground.png", "big.png"};
  engine::World world;

  // The two observers carry the behaviour under test: despawning a drawable gives its slot back
  // through on_remove_item, and an eviction drops the group's cached material through
  // on_sheet_evicted. Without them the reuse and eviction tests would fail.
  Drawables() {
    world.insert_resource(ItemInstances{});
    items::material::LoadedMaterials::setup(world);
    world.add_observer<engine::OnRemove<SpawnedItem>>(items::material::on_remove_item);
    world.add_observer<core::sheet_eviction::SheetEvicted>(
        items::material::LoadedMaterials::on_sheet_evicted);
    core::sprite::SheetMap sheets;
    sheets.emplace("ground", core::sprite::SpriteSheet{"ground.png", {4, 2}, {32, 32}});
    sheets.emplace("big", core::sprite::SpriteSheet{"big.png", {8, 8}, {64, 64}});
    world.insert_resource(core::sprite::Appearances{{}, std::move(sheets), folder.server()});
  }

  // Fetched from the world on each call, because one test replaces the whole resource; a reference
  // kept across that must not be used.
  ItemInstances& records() { return world.res_mut<ItemInstances>().bypass(); }
  // Returns a reference to the live bytes. A test that compares before and after has to copy them
  // first, as the slot reuse test does with a plain auto.
  const std::vector<std::byte>& buffer() {
    return world.res<LoadedMaterials>().buffer.get()->bytes;
  }
  std::uint64_t generation() { return world.res<LoadedMaterials>().buffer.generation(); }
  void upload() { items::material::LoadedMaterials::upload(world); }

  // Makes the group's material on the first call and hands back the cached one on later calls,
  // until the group is evicted.
  GroupMaterial look_up(const std::string& group) {
    return items::material::group_material(world.res<core::sprite::Appearances>(),
                                           world.res_mut<LoadedMaterials>().bypass(), group);
  }
  // Plays both halves of an eviction in order: the sheet gives up its texture, then the event lets
  // the material cache drop the group. The path in the event matches the sheet names set up above,
  // "ground" with "ground.png".
  void evict(const std::string& group) {
    world.res_mut<core::sprite::Appearances>().bypass().sheets.at(group).take_texture();
    world.trigger(core::sheet_eviction::SheetEvicted{group, group + ".png"});
  }

  // The material is looked up by the sprite's own group, so the record and the sheet it is drawn
  // from belong together. The components are queued as commands, and the flush is what makes them
  // readable when this returns.
  Entity spawn(const DrawnSprite& sprite, std::array<float, 3> at = {0, 0, 0},
               DrawOrder order = {}) {
    const Entity e = items::material::spawn_drawable(
        world.commands(), records(), look_up(sprite.config->group), sprite, at, order);
    world.flush();
    return e;
  }
  Entity spawn_plain() { return spawn({config("ground", {3, 4}), {0, 0, 0}, {0, 0, 32, 32}}); }
  // The mesh tag holds the index of the drawable's record. The pointer is not checked, so the
  // entity must be a living drawable.
  std::uint32_t slot_of(Entity e) { return world.get<engine::render::MeshTag>(e)->value; }
};

TEST_F(Drawables, ADrawableCarriesItsRecordAndWhatTheRendererNeeds) {
  // The box, shift, offset and order all hold telling values, so one lost on the way to the record
  // or a component shows up.
  const DrawOrder order{1, 66.0F, {10, 9, 7}};
  const Entity e = spawn({config("ground", {3, 4}, {}, {1.5F, -2}), {1, 0, 0}, {4, 8, 16, 24}},
                         {16, -16, 0}, order);

  ASSERT_NE(world.get<SpawnedItem>(e), nullptr);
  EXPECT_EQ(slot_of(e), 0u) << "the first drawable takes record 0";
  EXPECT_EQ(records().records()[0], (ItemInstance{4, 0, 4, 8, 16, 24, 1.5F, -2}))
      << "sprite of pattern column 1, the box and the shift";
  const auto ground = look_up("ground");
  EXPECT_EQ(*world.get<engine::render::RectMesh>(e), ground.mesh);
  EXPECT_EQ(world.get<engine::render::MeshMaterial2d>(e)->material, ground.material);
  EXPECT_EQ(*world.get<engine::Transform>(e), engine::Transform::from_xyz(16, -16, 0));
  EXPECT_EQ(*world.get<DrawOrder>(e), order);
  EXPECT_EQ(*world.get<engine::Visibility>(e), engine::Visibility::Inherited);
  EXPECT_EQ(world.get<core::animation::SpriteAnimator>(e)->pattern_index,
            (core::sprite::Pattern{1, 0, 0}));
  EXPECT_EQ(world.get<core::sheet_eviction::SheetUser>(e)->group, "ground");
}

TEST_F(Drawables, BufferGrowsFromOneZeroByteWithTheFirstUpload) {
  EXPECT_EQ(buffer(), std::vector<std::byte>(1, std::byte{0}));
  upload();
  EXPECT_EQ(buffer().size(), 1u) << "no record yet, nothing written";

  spawn_plain();
  upload();
  EXPECT_EQ(buffer(), bytes_of(ItemInstance{3, 0, 0, 0, 32, 32, 0, 0}));
  EXPECT_FALSE(records().dirty());

  // The generation is compared rather than the bytes, since writing the same bytes again would
  // leave them equal.
  const auto written = generation();
  upload();
  EXPECT_EQ(generation(), written) << "nothing changed: no rewrite";

  spawn_plain();
  // The drawable is spawned before the resource goes, because spawning looks up its material
  // there. The upload then has to leave the records marked dirty, or the new record would be lost
  // to later uploads.
  world.remove_resource<LoadedMaterials>();
  upload();
  EXPECT_TRUE(records().dirty()) << "without the buffer the records wait";
}

TEST_F(Drawables, FreedSlotsAreReusedLastFirstAndZeroedBeforeReuse) {
  std::vector<Entity> drawn;
  for (int i = 0; i < 6; ++i) drawn.push_back(spawn_plain());
  upload();
  const auto before = buffer();

  // Slot 3 is freed before slot 5, and free slots are taken from the end of the list: the next
  // drawable gets 5 and the one after it 3.
  world.despawn(drawn[3]);
  world.despawn(drawn[5]);
  EXPECT_FALSE(records().dirty()) << "freeing a slot uploads nothing";
  upload();
  EXPECT_EQ(buffer(), before) << "freed records keep their bytes";

  // Every value but the zeros differs from the plain record that slot 5 held, so leftovers of the
  // old one would be seen.
  const Entity first = spawn({config("ground", {7}), {0, 0, 0}, {1, 1, 1, 1}});
  const Entity second = spawn_plain();
  EXPECT_EQ(slot_of(first), 5u);
  EXPECT_EQ(slot_of(second), 3u);
  EXPECT_EQ(records().records()[5], (ItemInstance{7, 0, 1, 1, 1, 1, 0, 0}))
      << "nothing of the old record is left";
  EXPECT_EQ(records().records().size(), 6u) << "reused, not grown";
}

TEST_F(Drawables, ASlotOfEarlierRecordsIsNeverFreedIntoNewOnes) {
  const Entity old = spawn_plain();
  // The old drawable outlives the records its slot came from. If its despawn freed slot 0 into the
  // new records, it would offer a slot they do not have yet, and two drawables could end up on one
  // record.
  world.insert_resource(ItemInstances{});
  world.despawn(old);
  const Entity a = spawn_plain();
  const Entity b = spawn_plain();
  EXPECT_EQ(slot_of(a), 0u);
  EXPECT_EQ(slot_of(b), 1u) << "the old drawable's slot 0 went back to the old records only";
}

TEST_F(Drawables, MaterialsAreMadeOncePerGroupOnTheirSheet) {
  // The hex words further down are float bits: 0x41000000 is 8.0, the sheet's cells per side, and
  // 0x42800000 is 64.0, the cell size in pixels that the mesh shares.
  const auto big = look_up("big");
  const auto& sheet = world.res<core::sprite::Appearances>().sheets.at("big");
  EXPECT_EQ(big.mesh.size, (engine::render::Vec2{64, 64}));
  EXPECT_EQ(big.mesh.anchor, engine::render::Anchor::center());
  ASSERT_NO_FATAL_FAILURE(core_tests::expect_sheet_material(
      *big.material.get(), sheet.texture(), {0x41000000, 0x41000000}, {0x42800000, 0x42800000},
      world.res<LoadedMaterials>().buffer));

  EXPECT_EQ(look_up("big").material, big.material);
  EXPECT_FALSE(world.res<LoadedMaterials>().groups.contains("ground"))
      << "a group never used has no entry";
}

TEST_F(Drawables, AnEvictedGroupIsMadeAgainOnItsReloadedSheet) {
  const auto ground = look_up("ground");
  const auto big = look_up("big");
  evict("ground");
  EXPECT_FALSE(world.res<LoadedMaterials>().groups.contains("ground"));

  // Only the evicted group gets a new material. The count of two entries and the unchanged handle
  // of the other group show that the eviction touched nothing else.
  const auto again = look_up("ground");
  EXPECT_NE(again.material, ground.material);
  EXPECT_EQ(again.material.get()->texture,
            world.res<core::sprite::Appearances>().sheets.at("ground").texture());
  EXPECT_EQ(world.res<LoadedMaterials>().groups.size(), 2u);
  EXPECT_EQ(look_up("big").material, big.material);
}

// Records follow their animators through the frame's systems.
TEST(AnimatedItems, RecordTakesTheNewPhasesSpriteAndUploadsOnlyThen) {
  core_tests::SheetFolder folder{"ground.png"};
  engine::testing::TestApp t;
  engine::World& world = t.world();
  world.insert_resource(ItemInstances{});
  items::material::LoadedMaterials::setup(world);
  core::sprite::SheetMap sheets;
  sheets.emplace("ground", core::sprite::SpriteSheet{"ground.png", {4, 2}, {32, 32}});
  world.insert_resource(core::sprite::Appearances{{}, std::move(sheets), folder.server()});
  // The record refresh runs after the animators have ticked, so a phase that moves in a frame
  // reaches the record in that same frame.
  t.app().add_systems(engine::Update,
                      engine::system<&core::animation::tick_sprite_animators>().in_set(
                          core::animation::AnimationSet{}),
                      engine::system<&items::material::update_item_instances>().after(
                          core::animation::AnimationSet{}));

  // Phases of 100 ms; phases 0 and 2 show sprite 5, phase 1 sprite 6.
  const auto animated = config("ground", {5, 0, 6, 0, 5, 0},
                               core::sprite::SpriteAnimation{core::sprite::UniformAnimation{
                                   3, std::chrono::milliseconds{100}, {}}});
  const auto group = items::material::group_material(
      world.res<core::sprite::Appearances>(), world.res_mut<LoadedMaterials>().bypass(), "ground");
  items::material::spawn_drawable(world.commands(), world.res_mut<ItemInstances>().bypass(), group,
                                  {animated, {0, 0, 0}, {0, 0, 32, 32}}, {0, 0, 0}, {});
  world.flush();
  const auto sprite = [&] { return world.res<ItemInstances>().records()[0].sprite; };
  EXPECT_EQ(sprite(), 5u);
  // Spawning has marked the records dirty. The flag is cleared here and after each change, so that
  // it next speaks for the refresh system alone.
  world.res_mut<ItemInstances>().bypass().clear_dirty();

  // Two frames of 50 ms make one phase of 100 ms. The first step stays in phase 0; the second
  // reaches phase 1, whose id at index 2 is sprite 6. Two more steps reach phase 2, index 4,
  // sprite 5.
  t.set_frame_length(std::chrono::milliseconds{50});
  t.step();
  EXPECT_EQ(sprite(), 5u);
  EXPECT_FALSE(world.res<ItemInstances>().dirty()) << "no phase moved";
  t.step();
  EXPECT_EQ(sprite(), 6u);
  EXPECT_TRUE(world.res<ItemInstances>().dirty());
  world.res_mut<ItemInstances>().bypass().clear_dirty();
  t.step_frames(2);
  EXPECT_EQ(sprite(), 5u);
  EXPECT_TRUE(world.res<ItemInstances>().dirty());
  world.res_mut<ItemInstances>().bypass().clear_dirty();
  t.step_frames(2);
  // The phase is read to prove that the animator did wrap from 2 to 0. Otherwise the clean flag
  // below could just mean that nothing had ticked.
  EXPECT_EQ(world
                .get<core::animation::SpriteAnimator>(
                    world.query<Entity>(engine::With<SpawnedItem>{}).entities()[0])
                ->phase,
            0u);
  EXPECT_FALSE(world.res<ItemInstances>().dirty())
      << "back to phase 0, which shows the same sprite";
}

}  // namespace
