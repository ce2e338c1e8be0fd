// Item kinds for tests that show items: each kind's configuration and its
// sprite, a pattern_x x pattern_y block of consecutive cells of one sheet
// group with one layer. The configuration and the pictures of a kind are
// written once, so the two cannot drift apart in a test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <engine/assets/server.hpp>
#include <engine/ecs/world.hpp>

#include "core/items.hpp"
#include "core/sprite.hpp"

namespace item_tests {

/// An item kind whose pictures are the `pattern_x` x `pattern_y` cells from
/// `first` on of its group's sheet.
struct ItemKind {
  std::uint16_t id;
  std::vector<items::item::ItemFlag> flags;
  std::uint32_t pattern_x, pattern_y, first;
  bool configured = true;  // known to the item configurations
};

/// The item configurations of the configured `kinds` and the sprites of
/// all of them, drawn from the sheet group `group`.
struct ItemLooks {
  core::items::ItemConfigs configs;
  core::sprite::SpriteConfigs sprites;
};

inline ItemLooks item_looks(const std::string& group, const std::vector<ItemKind>& kinds) {
  ItemLooks out;
  for (const ItemKind& k : kinds) {
    items::item::ItemConfig c;
    c.id = items::item::ItemId{k.id};
    c.flags = k.flags;
    if (k.configured)
      out.configs.configs.emplace(c.id, std::make_shared<const items::item::ItemConfig>(c));
    core::sprite::SpriteConfig sprite;
    sprite.group = group;
    sprite.pattern_x = k.pattern_x;
    sprite.pattern_y = k.pattern_y;
    sprite.pattern_z = sprite.layers = 1;
    for (std::uint32_t i = 0; i < k.pattern_x * k.pattern_y; ++i)
      sprite.sprite_ids.push_back(k.first + i);
    out.sprites.items[c.id] = std::make_shared<const core::sprite::SpriteConfig>(std::move(sprite));
  }
  return out;
}

/// Inserts into `world` the item configurations of `kinds` and their
/// appearances: the group `group` with its one sheet `sheet`, read through
/// `server`.
inline void insert_item_kinds(engine::World& world, const std::string& group,
                              core::sprite::SpriteSheet sheet, const std::vector<ItemKind>& kinds,
                              engine::assets::AssetServer server) {
  auto [configs, sprites] = item_looks(group, kinds);
  core::sprite::SheetMap sheets;
  sheets.emplace(group, std::move(sheet));
  world.insert_resource(std::move(configs));
  world.insert_resource(
      core::sprite::Appearances{std::move(sprites), std::move(sheets), std::move(server)});
}

}  // namespace item_tests
