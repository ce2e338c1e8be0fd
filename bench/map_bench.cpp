// The map's two costs. Applying the server's map descriptions to the map
// store: one floor's 18 x 14 tiles, and the eight floors a character on the
// ground floor has in view, each tile with a ground, often a border,
// sometimes an elevated or walled pile; two sets of descriptions alternate,
// so every round replaces the items, rewrites minimap cells and changes
// elevations, as walking does; and the same eight floors applied and then
// redrawn as item drawables. Drawing: a full window of map items (18 x 14
// tiles, four items each, about 1,000 records) drawn by the whole app
// through the items' material, against a bare OpenGL loop drawing the same
// quads with the same shader file in the same process and GL context. The
// app's frame is everything `App::update` does for an unchanged map
// (transform and visibility propagation, gathering the drawables, the game
// camera into its 960 x 704 image, the window showing it, present); the bare
// loop refills the per-quad buffer, draws them in one call and blits the
// image into the window. Both end with glFinish; their rounds alternate so
// that the machine's drift affects both alike.
//
// Run from the release preset's build folder with SDL_VIDEODRIVER=offscreen.
// LP_NUM_THREADS (llvmpipe's thread count) is fixed to 16 unless already set.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <engine/app/app.hpp>
#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/ecs/message.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/components.hpp>
#include <engine/render/draw_list.hpp>
#include <engine/render/plugin.hpp>
#include <engine/render/screenshot.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/window/plugin.hpp>

#include "core/items.hpp"
#include "core/sprite.hpp"
#include "items/instancing.hpp"
#include "items/material.hpp"
#include "map/events.hpp"
#include "map/floors.hpp"
#include "map/minimap.hpp"
#include "map/minimap_ui.hpp"
#include "map/storage.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"
#include "player/components.hpp"
#include "support/game_view.hpp"
#include "support/sprite_scene.hpp"

namespace {

using items::item::ItemConfig;
using items::item::ItemFlag;
using items::item::ItemId;

core::items::ItemConfigs configs() {
  core::items::ItemConfigs out;
  const auto add = [&](std::uint16_t id, std::vector<ItemFlag> flags,
                       std::optional<std::uint16_t> speed, std::optional<std::uint8_t> elevation,
                       std::optional<std::uint8_t> color) {
    ItemConfig c;
    c.id = ItemId{id};
    c.flags = std::move(flags);
    c.ground_speed = speed;
    c.elevation = elevation;
    c.minimap_color = color;
    out.configs.emplace(c.id, std::make_shared<const ItemConfig>(std::move(c)));
  };
  for (std::uint16_t id = 100; id < 104; ++id) add(id, {ItemFlag::IsGround}, 150, {}, 24);
  for (std::uint16_t id = 110; id < 114; ++id) add(id, {ItemFlag::IsBorder}, {}, {}, {});
  add(120, {ItemFlag::NotWalkable, ItemFlag::BlockSight}, {}, {}, 180);
  add(121, {}, {}, 8, {});
  add(122, {ItemFlag::Top}, {}, {}, {});
  return out;
}

network::events::DescribeMap description(std::uint8_t floor, int variant) {
  network::events::DescribeMap e;
  e.center = {1000, 1000, 7};
  e.floor = floor;
  e.tiles.resize(network::messages::kMapTiles);
  for (std::size_t t = 0; t < e.tiles.size(); ++t) {
    auto& tile = e.tiles[t];
    std::size_t n = 0;
    const auto put = [&](std::uint16_t id) { tile[n++] = std::pair{ItemId{id}, std::uint8_t{1}}; };
    put(static_cast<std::uint16_t>(100 + (t + variant) % 4));
    if ((t + variant) % 3 == 0) put(static_cast<std::uint16_t>(110 + t % 4));
    if ((t + variant) % 5 == 0) {
      put(121);
      put(121);
    }
    if ((t + variant) % 7 == 0) put(120);
    if (t % 11 == 0) put(122);
  }
  return e;
}

struct Store {
  engine::World world;

  Store() {
    world.insert_resource(configs());
    world.insert_resource(map::storage::Map{});
    world.insert_resource(map::minimap::MinimapData{});
    world.insert_resource(map::viewport::ViewportCenter{});
    world.insert_resource(items::instancing::ChangedTileQueue{});
    world.add_observer<network::events::DescribeMap>(map::events::on_describe_map);
  }

  void apply(const network::events::DescribeMap& e) {
    world.trigger(network::events::DescribeMap(e));
    world.res_mut<items::instancing::ChangedTileQueue>().bypass().positions.clear();
  }
};

void BM_ApplyOneFloor(benchmark::State& state) {
  Store store;
  const network::events::DescribeMap rounds[] = {description(7, 0), description(7, 1)};
  std::size_t i = 0;
  for (auto _ : state) {
    store.apply(rounds[i++ % 2]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(network::messages::kMapTiles));
}
BENCHMARK(BM_ApplyOneFloor)->Unit(benchmark::kMicrosecond);

// The ground floor and the seven above it: what a character on the ground
// floor is sent on arriving.
void BM_ApplyAllFloorsInView(benchmark::State& state) {
  Store store;
  std::vector<network::events::DescribeMap> rounds[2];
  for (int v = 0; v < 2; ++v)
    for (std::uint8_t floor = 0; floor <= 7; ++floor) rounds[v].push_back(description(floor, v));
  std::size_t i = 0;
  for (auto _ : state) {
    for (const auto& e : rounds[i % 2]) store.apply(e);
    ++i;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 8 *
                          static_cast<std::int64_t>(network::messages::kMapTiles));
}
BENCHMARK(BM_ApplyAllFloorsInView)->Unit(benchmark::kMicrosecond);

// The eight floors in view applied, then every applied tile redrawn as item
// drawables (the previous round's drawing of each tile despawned first), as
// in the frame after a character arrives.
struct DrawnStore : Store {
  DrawnStore() {
    world.insert_resource(items::material::ItemInstances{});
    world.insert_resource(items::instancing::ItemState{});
    items::material::LoadedMaterials::setup(world);
    map::floors::setup_floors(world);
    world.add_observer<engine::OnRemove<items::material::SpawnedItem>>(
        items::material::on_remove_item);
    core::sprite::SpriteConfigs sprites;
    std::uint32_t cell = 0;
    for (const auto& [id, config] : world.res<core::items::ItemConfigs>().configs) {
      core::sprite::SpriteConfig s;
      s.group = "items";
      s.pattern_x = s.pattern_y = s.pattern_z = s.layers = 1;
      s.sprite_ids = {cell++};
      sprites.items[id] = std::make_shared<const core::sprite::SpriteConfig>(std::move(s));
    }
    core::sprite::SheetMap sheets;
    sheets.emplace("items", core::sprite::SpriteSheet{"items.png", {32, 32}, {32, 32}});
    world.insert_resource(
        core::sprite::Appearances{std::move(sprites), std::move(sheets),
                                  engine::assets::AssetServer(game_view::root() / "assets")});
  }

  void apply_and_redraw(const std::vector<network::events::DescribeMap>& floors) {
    for (const auto& e : floors) world.trigger(network::events::DescribeMap(e));
    items::instancing::process_tile_changed(world);
    world.flush();
  }
};

void BM_ApplyAndRedrawAllFloorsInView(benchmark::State& state) {
  DrawnStore store;
  std::vector<network::events::DescribeMap> rounds[2];
  for (int v = 0; v < 2; ++v)
    for (std::uint8_t floor = 0; floor <= 7; ++floor) rounds[v].push_back(description(floor, v));
  std::size_t i = 0;
  for (auto _ : state) {
    store.apply_and_redraw(rounds[i % 2]);
    ++i;
    benchmark::ClobberMemory();
  }
  state.counters["drawables"] = static_cast<double>(
      store.world.query<engine::Entity>(engine::With<items::material::SpawnedItem>{})
          .entities()
          .size());
  state.SetItemsProcessed(state.iterations() * 8 *
                          static_cast<std::int64_t>(network::messages::kMapTiles));
}
BENCHMARK(BM_ApplyAndRedrawAllFloorsInView)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ minimap --

// A character exploring: each step east brings a column of 14 tiles never
// seen into the minimap cells of his floor, and every 512 steps he goes on
// 14 rows further down; the minimap draws them into its image. Counted: the
// bytes of the image the renderer sends to the GPU per step, the rows
// written since its last copy or, for any other change, the whole image.
void BM_MinimapExploringStep(benchmark::State& state) {
  engine::World world;
  auto image = engine::assets::Image::filled(map::minimap_ui::kImageSide,
                                             map::minimap_ui::kImageSide, {0, 0, 0, 255});
  engine::assets::AssetServer server(".");
  const auto handle = server.add(std::move(image));
  world.insert_resource(std::move(server));
  world.insert_resource(map::minimap_ui::MinimapImageHandle{handle});
  world.insert_resource(map::minimap_ui::MinimapZoom{});
  world.insert_resource(map::minimap_ui::MinimapWindow{});
  world.insert_resource(map::minimap::MinimapData{});
  const map::position::Position start{1000, 1000, 7};
  const engine::Entity player = world.spawn(player::components::Player{}, start);
  map::minimap_ui::update_minimap_image(world);
  const auto current = [&] { return world.res<engine::assets::AssetServer>().get(handle); };
  std::uint64_t copied = current()->generation();
  double bytes = 0;
  std::uint32_t step = 0;
  for (auto _ : state) {
    ++step;
    const map::position::Position at{static_cast<std::uint16_t>(start.x + step % 512),
                                     static_cast<std::uint16_t>(start.y + 14 * (step / 512)), 7};
    world.insert(player, at);
    auto& cells = world.res_mut<map::minimap::MinimapData>().bypass();
    for (std::uint16_t row = 0; row < 14; ++row)
      cells.store(
          {static_cast<std::uint16_t>(at.x + 9), static_cast<std::uint16_t>(at.y - 6 + row), 7},
          100, static_cast<std::uint8_t>(step % 200));
    map::minimap_ui::update_minimap_image(world);
    const auto* shown = current();
    const auto rows = shown->rows_changed_since(copied);
    bytes +=
        static_cast<double>(rows ? rows->end - rows->first : shown->height()) * shown->width() * 4;
    copied = shown->generation();
  }
  state.counters["upload_bytes_per_step"] = bytes / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MinimapExploringStep)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------ drawing --

using namespace engine;
using namespace engine::render;
using namespace sprite_scene;
using game_view::kColumnsShown;
using game_view::kRowsShown;
using items::material::ItemInstance;
using items::material::ItemInstances;
using items::material::LoadedMaterials;

// The items on each tile of the window of tiles.
constexpr int kItemsPerTile = 4;
constexpr int kRecords = kColumnsShown * kRowsShown * kItemsPerTile;

// One item as both loops draw it: the centre of its 32 x 32 quad, its depth
// and its record.
struct Quad {
  float x, y, depth;
  ItemInstance record;
};

// Ground, a border strip, an item and a partly shown top item on every tile
// of the window, the ground cells varying with the position like the map's.
std::vector<Quad> make_quads() {
  std::vector<Quad> out;
  for (int y = 0; y < kRowsShown; ++y) {
    for (int x = 0; x < kColumnsShown; ++x) {
      const float cx = 32.0F * static_cast<float>(x) + 16.0F;
      const float cy = -32.0F * static_cast<float>(y) - 16.0F;
      const float depth = static_cast<float>((y * kColumnsShown + x) * kItemsPerTile);
      const auto cell = [&](int k) {
        return static_cast<std::uint32_t>((x * 7 + y * 13 + k * 101) % (kColumns * kColumns));
      };
      out.push_back({cx, cy, depth, {cell(0), 0, 0, 0, 32, 32, 0, 0}});
      out.push_back({cx, cy, depth + 1, {cell(1), 0, 0, 0, 32, 8, 0, 0}});
      out.push_back({cx - 4, cy + 4, depth + 2, {cell(2), 0, 0, 0, 32, 32, 0, 0}});
      out.push_back({cx, cy, depth + 3, {cell(3), 0, 8, 8, 16, 24, 1, 1}});
    }
  }
  return out;
}

std::map<std::string, std::vector<double>> g_ms;

// ---------------------------------------------------------------- app --

struct AppScene {
  App app;
  assets::Handle<assets::Image> view;
};
std::unique_ptr<AppScene> g_app;

void set_up_app(const std::vector<Quad>& quads) {
  g_app = std::make_unique<AppScene>();
  App& app = g_app->app;
  g_app->view = game_view::add_game_view(app, "map bench");
  app.add_systems(PostUpdate, system<&items::material::LoadedMaterials::upload>());
  World& w = app.world();
  w.insert_resource(ItemInstances{});
  items::material::LoadedMaterials::setup(w);
  auto& server = w.res_mut<assets::AssetServer>().bypass();

  // One sheet group whose material every item shares, as on the map.
  const items::material::ItemMaterial material{
      server.add(game_view::image_of(atlas_pixels(), kAtlasSize, kAtlasSize)),
      w.res<LoadedMaterials>().buffer,
      {kColumns, kColumns},
      {kCell, kCell}};
  const items::material::GroupMaterial group{RectMesh{{kCell, kCell}, Anchor::center()},
                                             MaterialHandle(material.to_material2d())};
  auto& records = w.res_mut<ItemInstances>().bypass();
  for (const Quad& q : quads) {
    core::sprite::SpriteConfig config;
    config.group = "bench";
    config.pattern_x = config.pattern_y = config.pattern_z = config.layers = 1;
    config.sprite_ids = {q.record.sprite};
    config.shift = {q.record.shift_x, q.record.shift_y};
    const auto handle = std::make_shared<const core::sprite::SpriteConfig>(std::move(config));
    items::material::spawn_drawable(
        w.commands(), records, group,
        {handle,
         {0, 0, 0},
         {q.record.box_left, q.record.box_top, q.record.box_width, q.record.box_height}},
        {q.x, q.y, q.depth}, {});
  }
  w.flush();
  app.update();  // the app's GL side starts here, and the records go up
}

void bm_app(benchmark::State& state) {
  measure(state, g_ms["app"], [] {
    g_app->app.update();
    glFinish();
  });
}

// ------------------------------------------------------------ bare GL --

// The items' own shader file, with the records and the two sizes bound as
// the items' material binds them; they go up once, as the app's do while
// the map stands still.
std::unique_ptr<game_view::MaterialLoop> make_bare_gl(const std::vector<Quad>& sorted) {
  auto bare = std::make_unique<game_view::MaterialLoop>(
      game_view::root() / "assets" / "shaders" / "items.glsl", atlas_pixels(), kAtlasSize,
      kAtlasSize);
  std::vector<ItemInstance> all;
  for (const Quad& q : sorted) all.push_back(q.record);
  bare->add_buffer(GL_SHADER_STORAGE_BUFFER, 3, all.data(), all.size() * sizeof(ItemInstance));
  const float grid_size[2] = {kColumns, kColumns};
  const float sprite_size[2] = {kCell, kCell};
  bare->add_buffer(GL_UNIFORM_BUFFER, 2, grid_size, sizeof grid_size);
  bare->add_buffer(GL_UNIFORM_BUFFER, 4, sprite_size, sizeof sprite_size);
  return bare;
}
std::unique_ptr<game_view::MaterialLoop> g_bare;
std::vector<Quad> g_sorted;

void bm_bare_gl(benchmark::State& state) {
  Window& window = *g_app->app.world().res<NativeWindow>().window;
  measure(state, g_ms["bare_gl"], [&] {
    g_bare->frame(g_sorted, float{kCell}, window);
    glFinish();
  });
}

bool set_up() {
  fix_llvmpipe_threads();
  const auto quads = make_quads();
  set_up_app(quads);
  // The bare loop does not sort; it gets the quads in the app's drawing order.
  g_sorted = quads;
  std::ranges::stable_sort(g_sorted, {}, &Quad::depth);
  g_bare = make_bare_gl(g_sorted);

  // Both must draw the same image, or the comparison means nothing.
  // The items' shader loads in the background; the ground covers most of the image.
  const bool same =
      game_view::compare(g_app->app, g_app->view, *g_bare, g_sorted, float{kCell}, 0.5).first;
  std::printf("%d item records; both draw the same image: %s\n", kRecords, same ? "yes" : "NO");
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Applying needs no window. Drawing does, and is timed only when both of
  // its loops draw the same image, or the comparison would mean nothing.
  const bool drawing = set_up();
  if (drawing) register_rounds({{"draw_items/app", bm_app}, {"draw_items/bare_gl", bm_bare_gl}});
  benchmark::RunSpecifiedBenchmarks();
  game_view::print_medians(g_ms["app"], g_ms["bare_gl"], kRecords, "item records");
  g_bare.reset();
  g_app.reset();
  benchmark::Shutdown();
  return drawing ? 0 : 1;
}
