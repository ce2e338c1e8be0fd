/*
 * Rebuilds the drawn items of each map tile named in `ChangedTileQueue`. A tile with items has one
 * root entity, remembered in `ItemState` and parented to its floor, with the drawables below it. A
 * change is never patched: the old root is despawned and the whole stack is placed again from the
 * bottom up, each item passing its elevation on to the next.
 */
#include "items/instancing.hpp"

#include <cstddef>

#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

#include "core/sprite.hpp"
#include "items/material.hpp"
#include "items/placement.hpp"
#include "logging.hpp"
#include "map/draw_order.hpp"
#include "map/floors.hpp"
#include "map/storage.hpp"

namespace items::instancing {

namespace {

constexpr std::string_view kTarget = "items::instancing";

engine::Transform at(const std::array<float, 3>& translation) {
  return engine::Transform::from_xyz(translation[0], translation[1], translation[2]);
}

}  // namespace

void process_tile_changed(engine::World& world) {
  auto queue = world.resource_mut<ChangedTileQueue>();
  if (!queue || queue->empty()) return;
  auto state = world.resource_mut<ItemState>();
  auto records = world.resource_mut<material::ItemInstances>();
  auto materials = world.resource_mut<material::LoadedMaterials>();
  const auto* map = world.resource<map::storage::Map>();
  const auto* appearances = world.resource<core::sprite::Appearances>();
  const auto* floors = world.resource<map::floors::FloorEntities>();
  // Checked before anything is popped, so the queued tiles wait until every resource is there.
  if (!state || !records || !materials || map == nullptr || appearances == nullptr ||
      floors == nullptr)
    return;

  auto& commands = world.commands();
  while (const auto next = queue.bypass().pop()) {
    const map::position::Position tile = *next;
    if (auto drawn = state->roots.find(tile); drawn != state->roots.end()) {
      // Despawning detaches the root from its floor; each drawable's removal
      // frees its record.
      commands.despawn(drawn->second);
      // Erased at once, since the tile may get no new root below, and `emplace` at the end would
      // not overwrite an old entry. It also lets a tile that is queued twice find and replace the
      // root made moments before.
      state.bypass().roots.erase(drawn);
    }
    // Comes after the old root is gone and before `floors` is indexed by `tile.z`; the valid
    // floors are 0 to `kFloorCount` - 1.
    if (tile.z >= map::floors::kFloorCount) {
      logging::logger(kTarget)->warn("items of {} not drawn: the map has no floor {}", tile,
                                     tile.z);
      continue;
    }
    const auto known = map->tiles.find(tile);
    if (known == map->tiles.end() || known->second.items.empty()) continue;

    // The tile's corner; the items' own elevation moves them, not the root.
    const auto [corner_x, corner_y] = map::draw_order::tile_corner(tile, 0);
    const engine::Entity root = commands.spawn(
        engine::Transform::from_xyz(corner_x, corner_y, 0.0F), engine::Visibility::Inherited);
    commands.add_child((*floors)[tile.z], root);
    // Height gathered so far in this stack: if the first item's placement returns 8, the second is
    // placed with 8.
    std::uint32_t elevation = 0;
    const auto& items = known->second.items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A skipped entry adds no elevation but still uses up its index, so `i` stays the item's
      // position in the tile's own list.
      if (items[i] == nullptr || items[i]->config == nullptr) continue;
      const item::Item& item = *items[i];
      const core::sprite::SpriteConfigHandle sprite = appearances->get_item(item.config->id);
      const core::sprite::SpriteSheet& sheet = appearances->get_sheet(sprite->group);
      const material::GroupMaterial group =
          material::group_material(*appearances, materials.bypass(), sprite->group);
      const placement::Placement placed =
          placement::place_item(item, tile, i, *sprite, sheet.sprite_size(), elevation);
      // An uncut item is a single drawable with one draw order. A cut one needs a drawable per
      // piece, because each piece has an order of its own.
      if (!placed.cut()) {
        commands.add_child(root, material::spawn_drawable(commands, records.bypass(), group,
                                                          {sprite, placed.pattern, placed.box},
                                                          placed.offset, placed.order));
      } else {
        // Every piece draws the whole cell at the item's place and shows
        // only its own part, so the pieces line up into the picture.
        const engine::Entity large =
            commands.spawn(at(placed.offset), engine::Visibility::Inherited);
        commands.add_child(root, large);
        for (const placement::Piece& piece : placed.pieces) {
          // The pieces sit at zero because their parent `large` already carries the item's offset;
          // giving it again would shift them twice.
          commands.add_child(large, material::spawn_drawable(commands, records.bypass(), group,
                                                             {sprite, placed.pattern, piece.rect},
                                                             {0, 0, 0}, piece.order));
        }
      }
      elevation = placed.elevation;
    }
    state.bypass().roots.emplace(tile, root);
  }
}

}  // namespace items::instancing
