// A headless game for the drawing of map items: the map's and the items'
// plugins started in `InGame`, a sprite model of a 32-pixel and a 64-pixel
// sheet, item configurations named by what they are, and helpers that put
// items on tiles, queue them and read back what was drawn.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/hierarchy.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/transform/transform.hpp>

#include "core/game_state.hpp"
#include "core/items.hpp"
#include "core/sprite.hpp"
#include "items/instancing.hpp"
#include "items/material.hpp"
#include "items/plugin.hpp"
#include "map/draw_order.hpp"
#include "map/floors.hpp"
#include "map/plugin.hpp"
#include "map/storage.hpp"
#include "src/core/sheet_folder.hpp"
#include "support/test_app.hpp"

namespace items_tests {

using items::item::ItemConfig;
using items::item::ItemFlag;
using items::item::ItemId;
using map::position::Position;

/// The item ids the fixture configures, each with a sprite of its own cell.
namespace ids {
inline constexpr std::uint16_t kGrass = 1;  // ground, 2 x 2 variants by position
inline constexpr std::uint16_t kBox = 2;    // elevation 8
inline constexpr std::uint16_t kPlank = 3;  // elevation 16
inline constexpr std::uint16_t kCoin = 4;   // cumulative, 4 x 2 pile pictures
inline constexpr std::uint16_t kLog = 5;   // lying object on the 64-pixel sheet, box the whole cell
inline constexpr std::uint16_t kLamp = 6;  // top
}  // namespace ids

inline std::shared_ptr<const ItemConfig> item_config(std::uint16_t id, std::vector<ItemFlag> flags,
                                                     std::optional<std::uint8_t> elevation = {}) {
  ItemConfig c;
  c.id = ItemId{id};
  c.flags = std::move(flags);
  c.elevation = elevation;
  if (c.has_flag(ItemFlag::IsGround)) c.ground_speed = 100;
  return std::make_shared<const ItemConfig>(std::move(c));
}

inline core::items::ItemConfigs item_configs() {
  using enum ItemFlag;
  core::items::ItemConfigs configs;
  for (auto c : {item_config(ids::kGrass, {IsGround}), item_config(ids::kBox, {}, 8),
                 item_config(ids::kPlank, {}, 16), item_config(ids::kCoin, {Cumulative}),
                 item_config(ids::kLog, {LyingObject}), item_config(ids::kLamp, {Top})}) {
    configs.configs.emplace(c->id, c);
  }
  return configs;
}

inline core::sprite::SpriteConfigHandle sprite(const std::string& group, std::uint32_t px,
                                               std::uint32_t py, std::uint32_t first_cell,
                                               std::vector<std::array<float, 4>> boxes = {}) {
  core::sprite::SpriteConfig s;
  s.group = group;
  s.pattern_x = px;
  s.pattern_y = py;
  s.pattern_z = s.layers = 1;
  for (std::uint32_t i = 0; i < px * py; ++i) s.sprite_ids.push_back(first_cell + i);
  s.boxes = std::move(boxes);
  return std::make_shared<const core::sprite::SpriteConfig>(std::move(s));
}

/// Grass shows cells 0 to 3, boxes 4, planks 5, coins 8 to 15, lamps 6 on the
/// small sheet; the log cell 0 of the large one.
inline core::sprite::Appearances appearances(const core_tests::SheetFolder& folder) {
  core::sprite::SpriteConfigs configs;
  configs.items[ItemId{ids::kGrass}] = sprite("small", 2, 2, 0);
  configs.items[ItemId{ids::kBox}] = sprite("small", 1, 1, 4);
  configs.items[ItemId{ids::kPlank}] = sprite("small", 1, 1, 5);
  configs.items[ItemId{ids::kLamp}] = sprite("small", 1, 1, 6);
  configs.items[ItemId{ids::kCoin}] = sprite("small", 4, 2, 8);
  configs.items[ItemId{ids::kLog}] = sprite("large", 1, 1, 0, {{0, 0, 64, 64}});
  core::sprite::SheetMap sheets;
  sheets.emplace("small", core::sprite::SpriteSheet{"small.png", {4, 4}, {32, 32}});
  sheets.emplace("large", core::sprite::SpriteSheet{"large.png", {2, 2}, {64, 64}});
  return core::sprite::Appearances{std::move(configs), std::move(sheets), folder.server()};
}

struct ItemsApp : testing::Test, test_support::AppHelpers<ItemsApp> {
  core_tests::SheetFolder folder{"small.png", "large.png"};
  engine::testing::TestApp t;

  ItemsApp() {
    test_support::set_up(t)
        .starting_in(core::GameState::InGame)
        .resource(item_configs())
        .resource(appearances(folder))
        .plugins(map::MapPlugin{}, items::ItemsPlugin{})
        .first_frame();
  }

  map::storage::Map& map() { return world().res_mut<map::storage::Map>().bypass(); }

  /// Puts items (id and count) on the tile, bottom first, and queues it.
  void put(const Position& p, std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> items) {
    auto& tile = map().tiles[p];
    tile.items.clear();
    const auto& configs = world().res<core::items::ItemConfigs>();
    for (const auto& [id, count] : items) {
      tile.items.push_back(std::make_shared<const items::item::Item>(
          items::item::Item{configs.get(ItemId{id}), count}));
    }
    queue(p);
  }
  void queue(const Position& p) {
    world().res_mut<items::instancing::ChangedTileQueue>().bypass().push(p);
  }

  std::optional<engine::Entity> root_of(const Position& p) {
    const auto& roots = world().res<items::instancing::ItemState>().roots;
    const auto it = roots.find(p);
    if (it == roots.end()) return std::nullopt;
    return it->second;
  }
  std::vector<engine::Entity> children_of(engine::Entity e) {
    const auto* children = world().get<engine::Children>(e);
    return children == nullptr ? std::vector<engine::Entity>{} : children->list;
  }
  engine::Transform transform_of(engine::Entity e) { return *world().get<engine::Transform>(e); }
  std::size_t count_drawables() {
    return world()
        .query<engine::Entity>(engine::With<items::material::SpawnedItem>{})
        .entities()
        .size();
  }
  const items::material::ItemInstance& record_of(engine::Entity drawable) {
    const auto& slot = world().get<items::material::SpawnedItem>(drawable)->slot;
    return *world().res<items::material::ItemInstances>().get(slot);
  }
};

}  // namespace items_tests
