// A headless game for the map effects and missiles: the core and map plugins
// started straight in `InGame`, with a sprite model of four sheet groups
// whose cells are 32 or 64 pixels on each axis; tests add the effect and
// missile descriptions they need. Frames are 10 ms, so lifetimes and flight
// times land on whole frames.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <engine/assets/server.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include "core/effects.hpp"
#include "core/game_state.hpp"
#include "core/missiles.hpp"
#include "core/plugin.hpp"
#include "core/sprite.hpp"
#include "map/floors.hpp"
#include "map/plugin.hpp"
#include "network/events.hpp"
#include "src/core/config_folder.hpp"
#include "src/core/sheet_folder.hpp"
#include "support/client_test_app.hpp"

namespace core_tests {

struct OverlayApp : testing::Test, test_support::GameHelpers<OverlayApp> {
  ConfigFolder folder;
  WorkingDirectory cwd{folder.dir.path()};
  SheetFolder sheet_files{"small.png", "big.png", "wide.png", "tall.png"};
  engine::testing::TestApp t;

  OverlayApp() {
    // Without the loading flags the configuration files are never collected,
    // so the sprite model below stays the one in use.
    test_support::set_up(t)
        .frames_of(std::chrono::milliseconds{10})
        .starting_in(core::GameState::InGame)
        .resource(engine::assets::AssetServer(folder.assets()))
        .plugins(core::CorePlugin{}, map::MapPlugin{});
    core::sprite::SheetMap sheets;
    sheets.emplace("small", core::sprite::SpriteSheet{"small.png", {4, 4}, {32, 32}});
    sheets.emplace("big", core::sprite::SpriteSheet{"big.png", {2, 2}, {64, 64}});
    sheets.emplace("wide", core::sprite::SpriteSheet{"wide.png", {2, 4}, {64, 32}});
    sheets.emplace("tall", core::sprite::SpriteSheet{"tall.png", {4, 2}, {32, 64}});
    t.insert_resource(core::sprite::Appearances{{}, std::move(sheets), sheet_files.server()});
    t.step();
  }

  core::sprite::Appearances& appearances() {
    return world().res_mut<core::sprite::Appearances>().bypass();
  }
  core::effects::EffectInstances& records() {
    return world().res_mut<core::effects::EffectInstances>().bypass();
  }
  engine::Entity floor(std::size_t z) { return world().res<map::floors::FloorEntities>()[z]; }

  void add_effect(std::uint16_t id, core::sprite::SpriteConfig config) {
    appearances().effects[core::sprite::EffectId{id}] =
        std::make_shared<const core::sprite::SpriteConfig>(std::move(config));
  }
  void add_missile(std::uint16_t id, core::sprite::SpriteConfig config) {
    appearances().missiles[core::sprite::MissileId{id}] =
        std::make_shared<const core::sprite::SpriteConfig>(std::move(config));
  }

  void show(std::uint16_t id, map::position::Position at,
            std::vector<std::pair<std::int8_t, std::int8_t>> offsets) {
    network::events::ShowEffect event;
    event.effect_id = core::sprite::EffectId{id};
    event.position = at;
    event.delta = std::move(offsets);
    world().trigger(event);
  }
  void launch(std::uint16_t id, map::position::Position from, map::position::Position to) {
    network::events::LaunchMissile event;
    event.from = from;
    event.to = to;
    event.missile_id = core::sprite::MissileId{id};
    world().trigger(event);
  }

  const core::effects::EffectInstance& record_of(engine::Entity e) {
    return *records().get(world().get<core::effects::EffectSlot>(e)->slot);
  }
};

/// A description of group `group` with a `px` x `py` pattern, one layer and
/// sprite ids 10, 11, 12 and so on, one per cell of the pattern.
inline core::sprite::SpriteConfig sprite_config(std::string group, std::uint32_t px = 1,
                                                std::uint32_t py = 1) {
  core::sprite::SpriteConfig c;
  c.group = std::move(group);
  c.pattern_x = px;
  c.pattern_y = py;
  c.pattern_z = 1;
  c.layers = 1;
  for (std::uint32_t i = 0; i < px * py; ++i) c.sprite_ids.push_back(10 + i);
  return c;
}

}  // namespace core_tests
