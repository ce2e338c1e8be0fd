// A headless game for the creature tests: the core, map and creature plugins
// started straight in `InGame`, a sprite model with one outfit (4 facings,
// 2 layers, a still picture and a two-phase walk) on the "creatures" sheet,
// and helpers to lay ground of a given speed and height and to send the
// server's creature messages. Frames are 10 ms.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <engine/assets/server.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include "agent/components.hpp"
#include "agent/instancing.hpp"
#include "agent/material.hpp"
#include "agent/movement.hpp"
#include "agent/plugin.hpp"
#include "core/game_state.hpp"
#include "core/plugin.hpp"
#include "core/sprite.hpp"
#include "map/plugin.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"
#include "src/core/config_folder.hpp"
#include "src/core/sheet_folder.hpp"
#include "support/client_test_app.hpp"

namespace agent_tests {

using agent::components::AgentId;
using map::position::Position;

// Each phase takes 8 sprite ids, one for each of 4 facings times 2 layers, counted up from
// `first_id`. The fixture below asks for (0, 1), giving ids 0 to 7, and (8, 2), giving 8 to 23, so
// no sprite is shared and a test can tell from an id which picture is in use.
inline core::sprite::SpriteConfig outfit_config(std::uint32_t first_id, std::uint32_t phases) {
  core::sprite::SpriteConfig c;
  c.group = "creatures";
  c.pattern_x = 4;
  c.pattern_y = 1;
  c.pattern_z = 1;
  c.layers = 2;
  for (std::uint32_t i = 0; i < 8 * phases; ++i) c.sprite_ids.push_back(first_id + i);
  // One box per facing, told apart by their left edge.
  c.boxes = {{0, 0, 64, 64}, {1, 0, 64, 64}, {2, 0, 64, 64}, {3, 0, 64, 64}};
  // A single phase leaves the animation unset and the box tops at 0. With two phases of 150 ms a
  // full cycle lasts 300 ms, or 30 frames.
  if (phases > 1) {
    c.animation.form = core::sprite::UniformAnimation{phases, std::chrono::milliseconds{150}, {}};
    for (auto& box : c.boxes) box[1] = 10;  // moving boxes: top 10
  }
  // The two parts differ, so mixing up the axes would show.
  c.shift = {4.0F, 6.0F};
  return c;
}

// Member order matters: the working directory is built from `folder`, and the app, declared last,
// is destroyed first, while the folders and sheet files still exist. The message helpers only
// trigger events; tests step the app themselves.
struct AgentApp : testing::Test, test_support::GameHelpers<AgentApp> {
  core_tests::ConfigFolder folder;
  core_tests::WorkingDirectory cwd{folder.dir.path()};
  core_tests::SheetFolder sheet_files{"creatures.png"};
  engine::testing::TestApp t;

  AgentApp() {
    test_support::set_up(t)
        .frames_of(std::chrono::milliseconds{10})
        .starting_in(core::GameState::InGame)
        .resource(engine::assets::AssetServer(folder.assets()))
        .plugins(core::CorePlugin{}, agent::AgentPlugin{}, map::MapPlugin{});
    core::sprite::SheetMap sheets;
    sheets.emplace("creatures", core::sprite::SpriteSheet{"creatures.png", {8, 8}, {64, 64}});
    core::sprite::SpriteConfigs configs;
    // The still picture comes first, the walk second. Outfit 1 is the only one registered, so it
    // is also the default in `spawn`.
    configs.outfits[core::sprite::OutfitId{1}] = {
        std::make_shared<const core::sprite::SpriteConfig>(outfit_config(0, 1)),
        std::make_shared<const core::sprite::SpriteConfig>(outfit_config(8, 2))};
    t.insert_resource(
        core::sprite::Appearances{std::move(configs), std::move(sheets), sheet_files.server()});
    // The first frame runs here, once the appearances are in place, so a test body starts on an
    // app that has already stepped.
    t.step();
  }

  map::storage::Map& map() { return world().res_mut<map::storage::Map>().bypass(); }
  agent::material::AgentInstances& records() {
    return world().res_mut<agent::material::AgentInstances>().bypass();
  }

  /// Lays one ground item of `speed` (none: no ground speed) and `elevation`.
  void ground(Position p, std::optional<std::uint16_t> speed, std::uint8_t elevation = 0) {
    auto config = std::make_shared<items::item::ItemConfig>();
    config->ground_speed = speed;
    // Elevation 0 is not written, so the config keeps its own default.
    if (elevation != 0) config->elevation = elevation;
    config->flags = {items::item::ItemFlag::IsGround};
    // The assignment replaces the tile's whole item list: laying ground twice on one tile changes
    // it and does not pile up.
    map().tiles[p].items = {
        std::make_shared<const items::item::Item>(items::item::Item{config, 1})};
  }
  /// A walkable row of tiles from (x0, y) to (x1, y) on floor z.
  void ground_row(std::uint16_t x0, std::uint16_t x1, std::uint16_t y, std::uint8_t z,
                  std::uint16_t speed) {
    // Both ends are included; an `x0` above `x1` lays nothing.
    for (std::uint16_t x = x0; x <= x1; ++x) ground({x, y, z}, speed);
  }

  void spawn(std::uint16_t id, Position at, std::uint32_t health = 100, std::uint8_t stack = 0,
             std::uint16_t outfit = 1,
             agent::components::FacingDirection facing = agent::components::FacingDirection::South,
             std::uint16_t speed = 220) {
    network::events::SpawnAgent e;
    e.agent_id = AgentId{id};
    // Four different colours, so swapped outfit parts can be told apart.
    e.outfit = {core::sprite::OutfitId{outfit}, {1, 2, 3, 4}};
    e.position = at;
    e.facing = facing;
    e.name = "Wolf " + std::to_string(id);
    e.health = health;
    e.speed = speed;
    e.stack = stack;
    world().trigger(e);
  }
  // The message names the tile being left and a direction, but no destination.
  void move(std::uint16_t id, Position from, agent::components::WalkingDirection d,
            std::uint8_t stack = 0) {
    network::events::MoveAgent e;
    e.agent_id = AgentId{id};
    e.from = from;
    e.direction = d;
    e.stack = stack;
    world().trigger(e);
  }
  void teleport(std::uint16_t id, Position to, std::uint8_t stack = 0) {
    network::events::TeleportAgent e;
    e.agent_id = AgentId{id};
    e.position = to;
    e.stack = stack;
    world().trigger(e);
  }

  // Looks the id up in the map's own index; an id not listed there gives a default `Entity`.
  engine::Entity entity_of(std::uint16_t id) {
    const auto& index = world().res<map::storage::Map>().agent_entities;
    const auto found = index.find(AgentId{id});
    return found == index.end() ? engine::Entity{} : found->second;
  }
  template <class C>
  const C* get(std::uint16_t id) {
    return world().get<C>(entity_of(id));
  }
  // Dereferenced unchecked, like the two helpers below: the creature must already be spawned.
  Position position_of(std::uint16_t id) { return *get<Position>(id); }
  const agent::material::AgentInstance& record_of(std::uint16_t id) {
    // Goes from the creature's slot component to its record. This is a reference into the
    // resource, so ask again after stepping.
    return *records().get(get<agent::instancing::AgentSlot>(id)->slot);
  }
  std::array<float, 2> translation_of(std::uint16_t id) {
    // This `t` hides the fixture's app inside the function.
    const auto* t = get<engine::Transform>(id);
    return {t->x, t->y};
  }
};

}  // namespace agent_tests
