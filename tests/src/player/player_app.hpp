// A headless game for the player's own character: the creature and player
// plugins in `Connecting`, a sprite model with one outfit, the map store and
// item configurations of a few equipment items.
#pragma once

#include <chrono>
#include <memory>

#include <gtest/gtest.h>
#include <engine/assets/server.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include "agent/plugin.hpp"
#include "core/game_state.hpp"
#include "core/items.hpp"
#include "core/sprite.hpp"
#include "map/minimap.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"
#include "player/plugin.hpp"
#include "src/agent/agent_app.hpp"
#include "src/core/sheet_folder.hpp"
#include "support/test_app.hpp"

namespace player_tests {

using items::item::ItemId;

inline constexpr ItemId kHelmet{20};
inline constexpr ItemId kSword{21};
inline constexpr core::sprite::OutfitId kOutfit{1};

// Resources go in first, then the plugins, then the first frame, so the plugins' systems find the
// map, items and appearances from the start. The app stays in `Connecting` until a test triggers a
// player description.
struct PlayerApp : test_support::AppHelpers<PlayerApp> {
  // Declared before the app so that it is destroyed after it: the appearances inside the app are
  // built with this folder's server.
  core_tests::SheetFolder sheet_files{"creatures.png"};
  engine::testing::TestApp t;

  PlayerApp() {
    test_support::set_up(t)
        .starting_in(core::GameState::Connecting)
        .resource(map::storage::Map{})
        .resource(map::minimap::MinimapData{});
    core::items::ItemConfigs items;
    for (auto id : {kHelmet, kSword}) {
      auto config = std::make_shared<items::item::ItemConfig>();
      // The configuration repeats its own key; the two must agree for lookups by id and by item to
      // match.
      config->id = id;
      items.configs[id] = config;
    }
    t.insert_resource(std::move(items));
    core::sprite::SheetMap sheets;
    sheets.emplace("creatures", core::sprite::SpriteSheet{"creatures.png", {8, 8}, {64, 64}});
    core::sprite::SpriteConfigs configs;
    configs.outfits[kOutfit] = {
        std::make_shared<const core::sprite::SpriteConfig>(agent_tests::outfit_config(0, 1)),
        std::make_shared<const core::sprite::SpriteConfig>(agent_tests::outfit_config(8, 2))};
    // Configurations and sheets are moved in here and must not be used afterwards.
    t.insert_resource(
        core::sprite::Appearances{std::move(configs), std::move(sheets), sheet_files.server()});
    test_support::set_up(t).plugins(agent::AgentPlugin{}, player::PlayerPlugin{}).first_frame();
  }

  // Dereferences the result, so it relies on the state having been set up by the constructor.
  core::GameState state() { return *engine::current_state<core::GameState>(world()); }

  // Returns the same description on each call, so tests can describe the player anew or take the
  // id from it. Speed 220 gives 300 ms for a straight step on ground of 150.
  static network::events::SpawnPlayer description() {
    network::events::SpawnPlayer d;
    d.agent_id = {1001};
    d.position = {100, 100, 7};
    d.name = "Ada";
    d.health = {185, 185};
    d.mana = {90, 90};
    d.outfit = {kOutfit, {}};
    d.speed = 220;
    d.capacity = 400;
    return d;
  }
};

}  // namespace player_tests
