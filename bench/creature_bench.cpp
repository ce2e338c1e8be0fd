// CPU time per frame of the creature systems with 200 creatures walking:
// a headless app (no window, no renderer) with the creature and map plugins
// in the game, each creature stepping east and west along its own row of
// walkable ground with a queued move always waiting, so every frame glides,
// ends and starts steps, picks walking phases, rewrites records, bars and
// draw keys, and uploads the record buffer. The frame is the whole
// `App::update` of that app, so the figure is an upper bound of the creature
// systems' share (it includes the map's stacking and draw-order passes).
//
// The same frames also count the creature systems alone (those of the
// creature module, read through `SystemTimings`).
//
// And drawing: a full window of creatures (one on each of the 18 x 14 tiles
// the server describes, each a 64 x 64 sheet cell of two layers, a picture
// and its colour keys, so every fragment tints) drawn by an app through the
// creature material, against a bare OpenGL loop drawing the same quads with
// the same shader file, records and sheet in the same process and GL
// context. The app's frame is everything `App::update` does for standing
// creatures (transform and visibility propagation, gathering the drawables,
// the game camera into its 960 x 704 image, the window showing it,
// present); the bare loop refills the per-quad buffer, draws them in one
// call and blits the image into the window. Both end with glFinish; their
// rounds alternate so that the machine's drift affects both alike.
//
// Run from the release preset's build folder; the drawing needs
// SDL_VIDEODRIVER=offscreen. LP_NUM_THREADS (llvmpipe's thread count) is
// fixed to 16 unless already set.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <engine/app/app.hpp>
#include <engine/app/system_timings.hpp>
#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/ecs/message.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/components.hpp>
#include <engine/render/draw_list.hpp>
#include <engine/render/material2d.hpp>
#include <engine/render/plugin.hpp>
#include <engine/render/screenshot.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/window/plugin.hpp>

#include "agent/instancing.hpp"
#include "agent/material.hpp"
#include "agent/movement.hpp"
#include "agent/plugin.hpp"
#include "core/animation.hpp"
#include "core/game_state.hpp"
#include "core/sprite.hpp"
#include "map/plugin.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"
#include "support/game_view.hpp"
#include "support/sprite_scene.hpp"

namespace {

using agent::components::AgentId;
using agent::components::WalkingDirection;
using map::position::Position;

constexpr int kCreatures = 200;
constexpr std::uint16_t kRowLength = 8;

core::sprite::SpriteConfig outfit(std::uint32_t first, std::uint32_t phases) {
  core::sprite::SpriteConfig c;
  c.group = "creatures";
  c.pattern_x = 4;
  c.pattern_y = 3;
  c.pattern_z = 1;
  c.layers = 2;
  for (std::uint32_t i = 0; i < 24 * phases; ++i) c.sprite_ids.push_back(first + i);
  c.boxes.assign(4, {0, 0, 64, 64});
  if (phases > 1)
    c.animation.form = core::sprite::UniformAnimation{phases, std::chrono::milliseconds{100}, {}};
  return c;
}

struct Scene {
  engine::testing::TestApp t;
  // Where each creature stands and which way it goes next.
  std::vector<Position> at;
  std::vector<bool> east;

  Scene() {
    t.set_frame_length(std::chrono::microseconds{16667});
    t.app().init_state(core::GameState::InGame);
    t.app().add_plugin<agent::AgentPlugin>();
    t.app().add_plugin<map::MapPlugin>();
    t.app().add_systems(engine::Update,
                        engine::system<&core::animation::tick_sprite_animators>().in_set(
                            core::animation::AnimationSet{}));
    core::sprite::SheetMap sheets;
    sheets.emplace("creatures", core::sprite::SpriteSheet{"creatures.png", {16, 16}, {64, 64}});
    core::sprite::SpriteConfigs configs;
    configs.outfits[core::sprite::OutfitId{1}] = {
        std::make_shared<const core::sprite::SpriteConfig>(outfit(0, 1)),
        std::make_shared<const core::sprite::SpriteConfig>(outfit(100, 4))};
    t.insert_resource(core::sprite::Appearances{
        std::move(configs), std::move(sheets),
        engine::assets::AssetServer(std::filesystem::temp_directory_path())});
    t.step();

    auto ground = std::make_shared<items::item::ItemConfig>();
    ground->ground_speed = 150;
    ground->flags = {items::item::ItemFlag::IsGround};
    const auto item = std::make_shared<const items::item::Item>(items::item::Item{ground, 1});
    auto& map = t.world().res_mut<map::storage::Map>().bypass();
    for (int i = 0; i < kCreatures; ++i) {
      const auto y = static_cast<std::uint16_t>(100 + i);
      for (std::uint16_t x = 100; x <= 100 + kRowLength; ++x)
        map.tiles[Position{x, y, 7}].items = {item};
      network::events::SpawnAgent spawn;
      spawn.agent_id = AgentId{static_cast<std::uint16_t>(i + 1)};
      spawn.outfit = {core::sprite::OutfitId{1}, {1, 2, 3, 4}};
      spawn.position = {100, y, 7};
      spawn.name = "Wolf";
      spawn.health = 100;
      spawn.speed = static_cast<std::uint16_t>(150 + i % 200);
      t.world().trigger(spawn);
      at.push_back(spawn.position);
      east.push_back(true);
    }
    t.step();
  }

  // Keeps one move waiting behind every creature's step, as a busy server does.
  void feed() {
    auto& world = t.world();
    const auto& index = world.res<map::storage::Map>().agent_entities;
    for (int i = 0; i < kCreatures; ++i) {
      const auto id = AgentId{static_cast<std::uint16_t>(i + 1)};
      const auto* queue = world.get<agent::movement::MoveQueue>(index.at(id));
      if (queue == nullptr || !queue->moves.empty()) continue;
      if (at[i].x == 100 + kRowLength) east[i] = false;
      if (at[i].x == 100) east[i] = true;
      network::events::MoveAgent move;
      move.agent_id = id;
      move.from = at[i];
      move.direction = east[i] ? WalkingDirection::East : WalkingDirection::West;
      world.trigger(move);
      at[i].x = static_cast<std::uint16_t>(at[i].x + (east[i] ? 1 : -1));
    }
  }
};

void bm_creature_frame(benchmark::State& state) {
  Scene scene;
  for (int i = 0; i < 60; ++i) {
    scene.feed();
    scene.t.step();
  }
  scene.t.insert_resource(engine::SystemTimings{});
  auto& timings = scene.t.world().res_mut<engine::SystemTimings>().bypass();
  std::vector<double> creature_us;
  for (auto _ : state) {
    scene.feed();
    timings.clear();
    const auto t0 = std::chrono::steady_clock::now();
    scene.t.step();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    double us = 0;
    for (const auto& e : timings.entries())
      if (e.system.starts_with("agent::"))
        us += std::chrono::duration<double, std::micro>(e.wall).count();
    creature_us.push_back(us);
  }
  state.counters["creatures"] = kCreatures;
  state.counters["creature_systems_median_us"] = sprite_scene::median(creature_us);
}
BENCHMARK(bm_creature_frame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// ------------------------------------------------------------ drawing --

using namespace engine;
using namespace engine::render;
using game_view::kColumnsShown;
using game_view::kRowsShown;

// The sheet: 16 x 16 cells of 64 pixels; even cells are pictures, each odd
// one the colour keys of the picture before it.
constexpr int kSheet = 1024;
constexpr int kSheetCell = 64;
constexpr int kSheetColumns = kSheet / kSheetCell;

std::vector<std::uint8_t> sheet_pixels() {
  std::vector<std::uint8_t> px(std::size_t{kSheet} * kSheet * 4);
  for (int y = 0; y < kSheet; ++y) {
    for (int x = 0; x < kSheet; ++x) {
      const int cx = x % kSheetCell - 40, cy = y % kSheetCell - 40;
      const int cell = (y / kSheetCell) * kSheetColumns + x / kSheetCell;
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kSheet + x) * 4];
      const int r2 = cx * cx + cy * cy;
      if (r2 >= 22 * 22) continue;  // clear outside the body
      if (cell % 2 == 0) {
        p[0] = static_cast<std::uint8_t>(cell * 37);
        p[1] = static_cast<std::uint8_t>(cell * 91);
        p[2] = static_cast<std::uint8_t>(cell * 53);
        p[3] = r2 < 20 * 20 ? 255 : 128;
      } else {
        // Head, body, legs and feet keys in bands from the top.
        const int band = (y % kSheetCell - 18) * 4 / 44;
        const std::uint8_t keys[4][3] = {{255, 255, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        const auto& k = keys[std::clamp(band, 0, 3)];
        p[0] = k[0];
        p[1] = k[1];
        p[2] = k[2];
        p[3] = 255;
      }
    }
  }
  return px;
}

// One standing creature as both loops draw it: the centre of its quad, its
// depth and its record.
struct Creature {
  float x, y, depth;
  agent::material::AgentInstance record;
};

// A creature on every tile, facing every way, in eight outfits of their
// own colours; the quad's bottom-right corner on its tile's.
std::vector<Creature> make_creatures() {
  core::sprite::SpriteConfig config;
  config.group = "creatures";
  config.pattern_x = 4;
  config.pattern_y = config.pattern_z = 1;
  config.layers = 2;
  config.boxes.assign(4, {0, 0, kSheetCell, kSheetCell});
  std::vector<Creature> out;
  for (int y = 0; y < kRowsShown; ++y) {
    for (int x = 0; x < kColumnsShown; ++x) {
      const int n = y * kColumnsShown + x;
      const auto first = static_cast<std::uint32_t>((n % 8) * 8);
      config.sprite_ids.clear();
      for (std::uint32_t i = 0; i < 8; ++i) config.sprite_ids.push_back(first + i);
      agent::components::Agent a;
      a.facing = static_cast<agent::components::FacingDirection>(n % 4);
      a.outfit_colors = {static_cast<std::uint8_t>(n % 133), static_cast<std::uint8_t>(n * 7 % 133),
                         static_cast<std::uint8_t>(n * 13 % 133),
                         static_cast<std::uint8_t>(n * 17 % 133)};
      a.still_boxes = {{{0, 0, kSheetCell, kSheetCell},
                        {0, 0, kSheetCell, kSheetCell},
                        {0, 0, kSheetCell, kSheetCell},
                        {0, 0, kSheetCell, kSheetCell}}};
      a.moving_boxes = a.still_boxes;
      const float right = 32.0F * static_cast<float>(x + 1);
      const float bottom = -32.0F * static_cast<float>(y + 1);
      out.push_back({right - agent::instancing::kQuadSize / 2,
                     bottom + agent::instancing::kQuadSize / 2, static_cast<float>(n),
                     agent::instancing::make_record(a, config, 0, false, 0)});
    }
  }
  return out;
}

std::map<std::string, std::vector<double>> g_ms;

struct AppScene {
  App app;
  assets::Handle<assets::Image> view;
  agent::material::AgentMaterial material;
};
std::unique_ptr<AppScene> g_app;

void set_up_app(const std::vector<Creature>& creatures) {
  g_app = std::make_unique<AppScene>();
  App& app = g_app->app;
  g_app->view = game_view::add_game_view(app, "creature bench");
  app.add_systems(PostUpdate, system<&agent::instancing::LoadedMaterials::upload>());
  World& w = app.world();
  w.insert_resource(agent::material::AgentInstances{});
  agent::instancing::LoadedMaterials::setup(w);
  auto& server = w.res_mut<assets::AssetServer>().bypass();

  // The sheet group's material and quad, as the creature spawner makes them.
  auto& material = g_app->material;
  material.texture = server.add(game_view::image_of(sheet_pixels(), kSheet, kSheet));
  material.instances = w.res<agent::instancing::LoadedMaterials>().buffer;
  material.grid = {kSheetColumns, kSheetColumns};
  const RectMesh mesh{{agent::instancing::kQuadSize, agent::instancing::kQuadSize},
                      Anchor::center()};
  const MaterialHandle handle(material.to_material2d());
  auto& records = w.res_mut<agent::material::AgentInstances>().bypass();
  for (const Creature& c : creatures) {
    const auto slot = records.allocate();
    records.update(slot, c.record);
    w.spawn(mesh, MeshMaterial2d{handle}, MeshTag{slot.index},
            Transform::from_xyz(c.x, c.y, c.depth), Visibility::Inherited);
  }
  app.update();  // the app's GL side starts here, and the records go up
}

void bm_app(benchmark::State& state) {
  sprite_scene::measure(state, g_ms["app"], [] {
    g_app->app.update();
    glFinish();
  });
}

// The creatures' shader file, with the records and the sheet's parameters
// bound as the creature material binds them.
std::unique_ptr<game_view::MaterialLoop> make_bare_gl(const std::vector<Creature>& sorted) {
  auto bare = std::make_unique<game_view::MaterialLoop>(
      game_view::root() / "assets" / "shaders" / "agent.glsl", sheet_pixels(), kSheet, kSheet);
  std::vector<std::uint8_t> all(sorted.size() * agent::material::kInstanceStride);
  for (std::size_t i = 0; i < sorted.size(); ++i)
    std::memcpy(&all[i * agent::material::kInstanceStride], &sorted[i].record,
                sizeof(agent::material::AgentInstance));
  bare->add_buffer(GL_SHADER_STORAGE_BUFFER, 3, all.data(), all.size());
  const auto params = g_app->material.params_bytes();
  bare->add_buffer(GL_UNIFORM_BUFFER, 2, params.data(), params.size());
  return bare;
}
std::unique_ptr<game_view::MaterialLoop> g_bare;
std::vector<Creature> g_sorted;

void bm_bare_gl(benchmark::State& state) {
  Window& window = *g_app->app.world().res<NativeWindow>().window;
  sprite_scene::measure(state, g_ms["bare_gl"], [&] {
    g_bare->frame(g_sorted, agent::instancing::kQuadSize, window);
    glFinish();
  });
}

bool set_up_drawing() {
  sprite_scene::fix_llvmpipe_threads();
  const auto creatures = make_creatures();
  set_up_app(creatures);
  // The bare loop does not sort; it gets the creatures in drawing order.
  g_sorted = creatures;
  std::ranges::stable_sort(g_sorted, {}, &Creature::depth);
  g_bare = make_bare_gl(g_sorted);

  // Both must draw the same image, or the comparison means nothing; most
  // of the image is the creatures'.
  const auto [same, covered] = game_view::compare(g_app->app, g_app->view, *g_bare, g_sorted,
                                                  agent::instancing::kQuadSize, 0.5);
  std::printf("%zu creatures cover %.0f%% of the image; both draw the same image: %s\n",
              creatures.size(), covered * 100, same ? "yes" : "NO");
  return same && covered > 0.5;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The creature systems need no window. Drawing does, and is timed only
  // when both of its loops draw the same image.
  const bool drawing = set_up_drawing();
  if (drawing)
    sprite_scene::register_rounds(
        {{"draw_creatures/app", bm_app}, {"draw_creatures/bare_gl", bm_bare_gl}});
  benchmark::RunSpecifiedBenchmarks();
  game_view::print_medians(g_ms["app"], g_ms["bare_gl"], kColumnsShown * kRowsShown, "creatures");
  g_bare.reset();
  g_app.reset();
  benchmark::Shutdown();
  return drawing ? 0 : 1;
}
