// Creatures drawn for real through their material and the creature shader:
// an outfit whose colour keys take the creature's outfit colours, with its
// name and health bar above it; and two creatures stacked on one tile, the
// upper one over the lower one, whichever order the server gives.
#include "engine/render/render_app.hpp"

#include <filesystem>

#include "agent/components.hpp"
#include "agent/hud.hpp"
#include "agent/instancing.hpp"
#include "agent/material.hpp"
#include "agent/movement.hpp"
#include "core/sprite.hpp"
#include "map/draw_order.hpp"
#include "map/floors.hpp"
#include "map/plugin.hpp"
#include "map/storage.hpp"
#include "map/tile_agents.hpp"

namespace {

using namespace test_support::colours;
using namespace render_tests;
using agent::components::AgentHud;
using map::position::Position;

constexpr Rgba kGrey{128, 128, 128, 255};
constexpr Rgba kTeal{0, 160, 160, 255};
constexpr Rgba kClear{0, 0, 64, 255};
constexpr Rgba kHealthy{0, 188, 0, 255};
constexpr Rgba kOrange{255, 128, 0, 255};

// A 64 x 64 sheet of 2 x 2 cells of 32 pixels. Cell 0: its top half the
// head key (yellow), its bottom left grey, its bottom right the body key
// (red). Cell 1: teal, which is no colour key.
std::vector<std::uint8_t> sheet_png() {
  std::vector<Rgba> pixels;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (x < 32 && y < 32) {
        pixels.push_back(y < 16 ? kYellow : (x < 16 ? kGrey : kRed));
      } else if (y < 32) {
        pixels.push_back(kTeal);
      } else {
        pixels.push_back({0, 0, 0, 0});
      }
    }
  }
  return png(64, 64, pixels);
}

std::shared_ptr<const core::sprite::SpriteConfig> outfit(std::uint32_t cell,
                                                         std::array<float, 4> box) {
  core::sprite::SpriteConfig c;
  c.group = "creatures";
  c.pattern_x = 4;
  c.pattern_y = c.pattern_z = c.layers = 1;
  c.sprite_ids = {cell, cell, cell, cell};
  c.boxes = {box, box, box, box};
  return std::make_shared<const core::sprite::SpriteConfig>(std::move(c));
}

class CreaturePixels : public RenderApp {
 protected:
  void SetUp() override {
    RenderApp::SetUp();
    ASSERT_NO_FATAL_FAILURE(copy_program_shader("agent.glsl"));
    std::filesystem::create_directories(folder.root / "sheets");
    folder.put("sheets/creatures.png", sheet_png());

    World& w = t.world();
    w.insert_resource(agent::material::AgentInstances{});
    w.insert_resource(map::storage::Map{});
    w.insert_resource(map::draw_order::DrawOrigin{});
    map::floors::setup_floors(w);
    agent::instancing::LoadedMaterials::setup(w);
    core::sprite::SheetMap sheets;
    sheets.emplace("creatures", core::sprite::SpriteSheet{"creatures.png", {2, 2}, {32, 32}});
    core::sprite::SpriteConfigs configs;
    configs.outfits[core::sprite::OutfitId{1}] = {outfit(0, {0, 0, 32, 32}),
                                                  outfit(0, {0, 0, 32, 32})};
    configs.outfits[core::sprite::OutfitId{2}] = {outfit(1, {0, 0, 32, 16}),
                                                  outfit(1, {0, 0, 32, 16})};
    w.insert_resource(core::sprite::Appearances{std::move(configs), std::move(sheets), server()});
    // What the creature and map plugins run for drawing: stacking, keys,
    // depths, bars and the record upload.
    t.app().add_systems(PreUpdate, chain(system<&map::tile_agents::sync_tile_agents>(),
                                         system<&map::tile_agents::restack_tile_agents>()));
    t.app().add_systems(Update, chain(system<&agent::hud::update_hud_bar_ratios>(),
                                      system<&agent::hud::update_hud_bar_health_state>()));
    t.app().add_systems(PostUpdate, chain(system<&agent::movement::sync_agent_draw_order>(),
                                          system<&map::draw_order::update_draw_origin>(),
                                          system<&map::draw_order::apply_draw_order>(),
                                          system<&agent::instancing::LoadedMaterials::upload>())
                                        .before(EngineSet::TransformPropagate));
  }

  // A creature on `tile` with its heads-up shown and parented to its floor.
  Entity spawn(std::uint16_t id, std::uint16_t outfit_id, Position tile, std::uint8_t stack,
               core::sprite::OutfitColors colors, std::uint32_t health = 100) {
    World& w = t.world();
    agent::instancing::NewAgent fresh;
    fresh.id = agent::components::AgentId{id};
    fresh.outfit = core::sprite::OutfitId{outfit_id};
    fresh.colors = colors;
    fresh.position = tile;
    fresh.name = "Wolf";
    fresh.health = agent::components::Health{health, 100};
    const Entity e = *agent::instancing::spawn_agent(w, std::move(fresh));
    w.commands().insert(e, map::tile_agents::StackIndex{stack});
    w.commands().add_child(w.res<map::floors::FloorEntities>()[tile.z], e);
    w.flush();
    w.res_mut<map::storage::Map>().bypass().add_agent(agent::components::AgentId{id}, e);
    // Shown as the creature plugin shows it on the player's floor.
    w.insert(w.get<AgentHud>(e)->root, Visibility::Visible);
    return e;
  }

  Entity camera() {
    const auto target = target_image(96, 96);
    target_ = target;
    const Entity cam = image_camera(target);
    t.world().get_mut<Camera2d>(cam).edit().clear =
        ClearColorConfig::custom(Color::rgba8(0, 0, 64));
    // The world and the heads-up layer in one picture.
    t.world().insert(cam, RenderLayers::layer(0).with(2));
    return cam;
  }

  Image picture_when(std::function<bool(const Image&)> ready) {
    Image img;
    EXPECT_TRUE(step_until([&] {
      img = shot(target_);
      return ready(img);
    })) << "the creatures were never drawn";
    return img;
  }

  assets::Handle<assets::Image> target_;
};

// Tile (0, 0) on the ground floor covers x 0 .. 32 and y -32 .. 0; the cell
// is drawn there, its top row at y 0.
TEST_F(CreaturePixels, OutfitColoursNameAndHealthBar) {
  camera();
  // Head palette 0 is white, body palette 255 black; grey is no key.
  const Entity wolf = spawn(1, 1, {0, 0, 7}, 0, {0, 255, 0, 0}, 45);
  Image img = picture_when([](const Image& i) { return at(i, 8, -8, kWhite); });
  EXPECT_TRUE(at(img, 8, -8, kWhite)) << "head key in the head colour";
  EXPECT_TRUE(at(img, 8, -24, kGrey)) << "no key: drawn as it stands";
  EXPECT_TRUE(at(img, 24, -24, kBlack)) << "body key in the body colour";
  EXPECT_TRUE(at(img, -8, -8, kClear)) << "outside the cell";
  EXPECT_TRUE(at(img, 40, -8, kClear));

  // The bar's frame spans x 0.5 .. 31.5, y 0 .. 4 above the tile; the fill
  // 1 unit inside it, 13.05 units long at 45 of 100, in orange.
  EXPECT_TRUE(at(img, 5, 2, kOrange));
  EXPECT_TRUE(at(img, 20, 2, kBlack)) << "the empty part of the frame";
  // The name stands above the bar in the band's colour.
  int named = 0;
  for (int y = 7; y < 30; ++y)
    for (int x = -10; x < 42; ++x) named += at(img, x, y, kOrange, 0) ? 1 : 0;
  EXPECT_GT(named, 5) << "no name pixels in the band colour";

  // Other colours reach the screen with the next upload.
  const auto slot = t.world().get<agent::instancing::AgentSlot>(wolf)->slot;
  auto& records = t.world().res_mut<agent::material::AgentInstances>().bypass();
  auto record = *records.get(slot);
  record.outfit_colors = agent::material::pack_colors({255, 0, 0, 0});
  records.update(slot, record);
  img = shot(target_);
  EXPECT_TRUE(at(img, 8, -8, kBlack));
  EXPECT_TRUE(at(img, 24, -24, kWhite));
}

// Outfit 2 shows teal on the top half of the tile only: on top of the
// stack it covers the first creature's head; under it, nothing of it shows.
TEST_F(CreaturePixels, StackedCreaturesDrawTheUpperOverTheLower) {
  camera();
  spawn(1, 1, {0, 0, 7}, 0, {0, 255, 0, 0});
  spawn(2, 2, {0, 0, 7}, 1, {0, 0, 0, 0});
  Image img = picture_when([](const Image& i) { return at(i, 8, -24, kGrey); });
  EXPECT_TRUE(at(img, 8, -8, kTeal)) << "the upper creature over the head";
  EXPECT_TRUE(at(img, 8, -24, kGrey)) << "the lower creature below its box";

  // The server puts the second creature at the bottom instead.
  const Entity second =
      t.world().res<map::storage::Map>().agent_entities.at(agent::components::AgentId{2});
  t.world().insert(second, map::tile_agents::StackIndex{0}, Position{0, 0, 7});
  img = picture_when([](const Image& i) { return at(i, 8, -8, kWhite); });
  EXPECT_TRUE(at(img, 8, -8, kWhite)) << "the first creature now covers it";
}

// What the material tells the renderer of a creature's reach is exactly
// where the shader draws it: the record's part of the cell, its cell's
// bottom-right corner on the quad's, moved by the shift (off the quad too).
TEST_F(CreaturePixels, ReachIsWhereTheShaderDraws) {
  target_ = target_image(96, 96);
  image_camera(target_);  // the world alone, on black
  const Entity wolf = spawn(2, 2, {0, 0, 7}, 0, {0, 0, 0, 0});
  picture_when([](const Image& i) { return at(i, 8, -8, kTeal); });

  const struct Case {
    const char* what;
    std::array<float, 4> bounds;
    std::array<float, 2> shift;
  } cases[] = {
      {"the outfit's box", {0, 0, 32, 16}, {0, 0}},
      {"a part of the cell moved left and up", {4, 2, 20, 10}, {3, 5}},
      {"moved right and down off the quad", {0, 0, 32, 16}, {-14, -10}},
  };
  World& w = t.world();
  const auto slot = w.get<agent::instancing::AgentSlot>(wolf)->slot;
  const auto* placed = w.get<GlobalTransform>(wolf);
  ASSERT_NE(placed, nullptr);
  const WorldRect quad{{placed->tx - 32, placed->ty - 32}, {placed->tx + 32, placed->ty + 32}};
  for (const Case& c : cases) {
    auto& records = w.res_mut<agent::material::AgentInstances>().bypass();
    auto record = *records.get(slot);
    record.bounds = c.bounds;
    record.shift = c.shift;
    records.update(slot, record);
    const Image img = shot(target_);
    int left = 99, right = -99, bottom = 99, top = -99;
    for (int y = -48; y < 48; ++y)
      for (int x = -48; x < 48; ++x) {
        if (at(img, x, y, kBlack)) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
        bottom = std::min(bottom, y);
        top = std::max(top, y + 1);
      }
    const auto reach = agent::material::agent_reach(
        w.res<agent::instancing::LoadedMaterials>().buffer, {2, 2}, {quad, slot.index, {64, 64}});
    ASSERT_TRUE(reach.has_value()) << c.what;
    EXPECT_EQ(*reach, (WorldRect{{static_cast<float>(left), static_cast<float>(bottom)},
                                 {static_cast<float>(right), static_cast<float>(top)}}))
        << c.what;
  }
}

}  // namespace
