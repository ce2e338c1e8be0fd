// Effects drawn through their material and the items shader: two quads of
// one generated sheet, each showing the cell of its record's sprite id and
// only its record's box, where that box lies in the cell, moved by the
// record's shift; a changed record reaches the screen after the upload; and
// an effect and a missile from the server's messages, drawn on their tiles
// under their floor's entity.
#include "engine/render/render_app.hpp"

#include <filesystem>

#include "core/effects.hpp"
#include "core/missiles.hpp"
#include "core/sprite.hpp"
#include "map/floors.hpp"
#include "network/events.hpp"

namespace {

using namespace test_support::colours;
using namespace render_tests;
using core::effects::EffectInstance;
using core::effects::EffectInstances;

// An 8 x 8 sheet of 2 x 2 cells of 4 x 4 pixels: red, green / blue, and a
// last cell yellow on its left half and white on its right half.
std::vector<std::uint8_t> sheet_png() {
  std::vector<Rgba> pixels;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (y < 4) {
        pixels.push_back(x < 4 ? kRed : kGreen);
      } else if (x < 4) {
        pixels.push_back(kBlue);
      } else {
        pixels.push_back(x < 6 ? kYellow : kWhite);
      }
    }
  }
  return png(8, 8, pixels);
}

class EffectQuads : public RenderApp {
 protected:
  void SetUp() override {
    RenderApp::SetUp();
    ASSERT_NO_FATAL_FAILURE(copy_program_shader("items.glsl"));
    std::filesystem::create_directories(folder.root / "sheets");
    folder.put("sheets/fx.png", sheet_png());

    World& w = t.world();
    w.insert_resource(EffectInstances{});
    core::effects::EffectMaterials::setup(w);
    core::sprite::SheetMap sheets;
    sheets.emplace("fx", core::sprite::SpriteSheet{"fx.png", {2, 2}, {4, 4}});
    w.insert_resource(core::sprite::Appearances{{}, std::move(sheets), server()});
    t.app().add_systems(PostUpdate, system<&core::effects::EffectMaterials::upload>());
  }

  EffectInstances& records() { return t.world().res_mut<EffectInstances>().bypass(); }

  // An effect of group "fx" at (x, y) drawing `record`.
  core::instances::InstanceSlot spawn(float x, float y, const EffectInstance& record) {
    World& w = t.world();
    const auto group =
        core::effects::group_material(w.res<core::sprite::Appearances>(),
                                      w.res_mut<core::effects::EffectMaterials>().bypass(), "fx");
    const auto slot = records().allocate();
    records().update(slot, record);
    w.spawn(group.mesh, MeshMaterial2d{group.material}, MeshTag{slot.index},
            Transform::from_xyz(x, y, 0), core::effects::Effect{}, core::effects::EffectSlot{slot});
    return slot;
  }
};

TEST_F(EffectQuads, EachRecordPicksItsCellBoxAndShift) {
  const auto target = target_image(32, 16);
  image_camera(target);
  // The green cell whole, centred on (-8, 0): units -10 .. -6 both ways.
  const auto green = spawn(-8, 0, EffectInstance{1, 0, 0, 0, 4, 4, 0, 0});
  // The last cell's right half only (the white part), moved one pixel right
  // and one down: its cell spans 6 .. 10 by -2 .. 2, so white shows at
  // x 9 .. 11 and y -3 .. 1.
  spawn(8, 0, EffectInstance{3, 0, 2, 0, 2, 4, 1, 1});

  Image img;
  ASSERT_TRUE(step_until([&] {
    img = shot(target);
    return at(img, -10, -2, kGreen);
  })) << "the effects were never drawn";
  EXPECT_TRUE(at(img, -7, 1, kGreen));
  EXPECT_TRUE(at(img, -11, 0, kBlack)) << "left of the cell";
  EXPECT_TRUE(at(img, -6, 0, kBlack)) << "right of the cell";

  EXPECT_TRUE(at(img, 9, -3, kWhite));
  EXPECT_TRUE(at(img, 10, 0, kWhite));
  EXPECT_TRUE(at(img, 8, 0, kBlack)) << "the yellow half is outside the box";
  EXPECT_TRUE(at(img, 7, 0, kBlack));
  EXPECT_TRUE(at(img, 11, 0, kBlack));
  EXPECT_TRUE(at(img, 9, 1, kBlack)) << "moved one pixel down";

  // Another sprite id in the record: the next upload shows the red cell.
  records().update(green, EffectInstance{0, 0, 0, 0, 4, 4, 0, 0});
  img = shot(target);
  EXPECT_TRUE(at(img, -10, -2, kRed));
  EXPECT_TRUE(at(img, -7, 1, kRed));
}

// What the material tells the renderer of a quad's reach is exactly where
// the shader draws it: the box where it lies in the cell, moved by the
// shift (out of the quad, too), scaled with the quad.
TEST_F(EffectQuads, ReachIsWhereTheShaderDraws) {
  const auto target = target_image(48, 32);
  image_camera(target);
  const struct Case {
    const char* what;
    EffectInstance record;
    float scale;
  } cases[] = {
      {"the whole cell", {1, 0, 0, 0, 4, 4, 0, 0}, 1},
      {"the right half moved right and down", {3, 0, 2, 0, 2, 4, 1, 1}, 1},
      {"moved out of its quad", {0, 0, 1, 1, 2, 2, 5, -6}, 1},
      {"scaled twice", {2, 0, 1, 0, 3, 2, 1, 2}, 2},
  };
  World& w = t.world();
  const auto group =
      core::effects::group_material(w.res<core::sprite::Appearances>(),
                                    w.res_mut<core::effects::EffectMaterials>().bypass(), "fx");
  std::vector<std::uint32_t> tags;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto slot = records().allocate();
    records().update(slot, cases[i].record);
    engine::Transform place = Transform::from_xyz(-18.0F + 12.0F * static_cast<float>(i), 0, 0);
    place.scale_x = place.scale_y = cases[i].scale;
    w.spawn(group.mesh, MeshMaterial2d{group.material}, MeshTag{slot.index}, place,
            core::effects::Effect{}, core::effects::EffectSlot{slot});
    tags.push_back(slot.index);
  }
  Image img;
  ASSERT_TRUE(step_until([&] {
    img = shot(target);
    return !at(img, -20, -2, kBlack);
  })) << "the effects were never drawn";

  const auto& buffer = w.res<core::effects::EffectMaterials>().buffer;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The coloured pixels of the case's band, in world units.
    const int centre = -18 + 12 * static_cast<int>(i);
    int left = 99, right = -99, bottom = 99, top = -99;
    for (int y = -16; y < 16; ++y)
      for (int x = centre - 6; x < centre + 6; ++x) {
        if (at(img, x, y, kBlack)) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
        bottom = std::min(bottom, y);
        top = std::max(top, y + 1);
      }
    const float half = 2 * c.scale;
    const auto reach = core::effects::cell_reach(
        buffer, {4, 4},
        {{{static_cast<float>(centre) - half, -half}, {static_cast<float>(centre) + half, half}},
         tags[i],
         {8, 8}});
    ASSERT_TRUE(reach.has_value()) << c.what;
    EXPECT_EQ(*reach, (WorldRect{{static_cast<float>(left), static_cast<float>(bottom)},
                                 {static_cast<float>(right), static_cast<float>(top)}}))
        << c.what;
  }
  EXPECT_FALSE(core::effects::cell_reach(buffer, {4, 4}, {{{0, 0}, {4, 4}}, 1000, {8, 8}}))
      << "a slot past the buffer's end";
}

// The server's effect and missile, spawned by their observers under floor
// 7's entity: tile (0, 0) lies at (16, -16) for a 4-pixel sprite, tile
// (1, 1) at (48, -48).
TEST_F(EffectQuads, ServerEffectsAndMissilesAreDrawnOnTheirTiles) {
  World& w = t.world();
  map::floors::setup_floors(w);
  w.add_observer<network::events::ShowEffect>(core::effects::on_show_effect);
  w.add_observer<network::events::LaunchMissile>(core::missiles::on_launch_missile);
  core::sprite::SpriteConfig effect;
  effect.group = "fx";
  effect.pattern_x = effect.pattern_y = effect.pattern_z = effect.layers = 1;
  effect.sprite_ids = {1};
  core::sprite::SpriteConfig missile = effect;
  missile.pattern_x = missile.pattern_y = 3;
  missile.sprite_ids = {0, 0, 0, 0, 0, 2, 0, 0, 0};  // east: cell (2, 1)
  auto& appearances = w.res_mut<core::sprite::Appearances>().bypass();
  appearances.effects[core::sprite::EffectId{1}] =
      std::make_shared<const core::sprite::SpriteConfig>(effect);
  appearances.missiles[core::sprite::MissileId{1}] =
      std::make_shared<const core::sprite::SpriteConfig>(missile);

  network::events::ShowEffect show;
  show.effect_id = core::sprite::EffectId{1};
  show.position = {0, 0, 7};
  show.delta = {{0, 0}};
  w.trigger(show);
  network::events::LaunchMissile launch;
  launch.from = {1, 1, 7};
  launch.to = {2, 1, 7};
  launch.missile_id = core::sprite::MissileId{1};
  w.trigger(launch);

  const auto target = target_image(128, 128);
  image_camera(target);
  Image img;
  ASSERT_TRUE(step_until([&] {
    img = shot(target);
    return at(img, 14, -18, kGreen);
  })) << "the effect was never drawn";
  EXPECT_TRUE(at(img, 17, -15, kGreen));
  EXPECT_TRUE(at(img, 13, -16, kBlack));
  EXPECT_TRUE(at(img, 46, -50, kBlue));
  EXPECT_TRUE(at(img, 49, -47, kBlue));
  EXPECT_TRUE(at(img, 50, -48, kBlack));
}

}  // namespace
