// CPU time per frame of the creature systems with 200 creatures walking:
// a headless app (no window, no renderer) with the creature and map plugins
// in the game, each creature stepping east and west along its own row of
// walkable ground with a queued move always waiting, so every frame glides,
// ends and starts steps, picks walking phases, rewrites records, bars and
// draw keys, and uploads the record buffer. The frame is the whole
// `App::update` of that app, so the figure is an upper bound of the creature
// systems' share (it includes the map's stacking and draw-order passes).
//
// Run from the release preset.
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <engine/assets/server.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include "agent/movement.hpp"
#include "agent/plugin.hpp"
#include "core/animation.hpp"
#include "core/game_state.hpp"
#include "core/sprite.hpp"
#include "map/plugin.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"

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
  for (auto _ : state) {
    scene.feed();
    const auto t0 = std::chrono::steady_clock::now();
    scene.t.step();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["creatures"] = kCreatures;
}

}  // namespace

BENCHMARK(bm_creature_frame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK_MAIN();
