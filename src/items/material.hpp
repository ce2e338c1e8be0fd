// The drawing side of map items: the 32-byte record each drawn item has in
// the items' instance buffer (its slot is the entity's mesh tag), the quad
// and material per sheet group that all of that group's items share (drawn
// as effects are), the drawable entity itself, the refresh of animated
// records and the release of a removed drawable's slot. Offsets of the
// record are binding: the shader file shared with the effects reads them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include <engine/ecs/observer.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/material2d.hpp>

#include "core/effects.hpp"
#include "core/instance_buffer.hpp"
#include "core/instances.hpp"
#include "core/sheet_eviction.hpp"
#include "core/sprite.hpp"
#include "map/draw_order.hpp"

namespace items::material {

/// The record of one drawn item: laid out as an effect's, as the shader
/// file shared with the effects reads it, in the items' own buffer.
using ItemInstance = core::effects::CellRecord<struct ItemKind>;
static_assert(sizeof(ItemInstance) == sizeof(core::effects::EffectInstance));

/// The records of every drawn map item (a resource).
using ItemInstances = core::instances::InstanceManager<ItemInstance>;

/// The material of one sheet group's items: items and effects share one
/// shader file and its blocks, so they draw with the same material.
using ItemMaterial = core::effects::EffectMaterial;

/// What every item of one sheet group draws with.
using GroupMaterial = core::instance_buffer::SheetGroup;

/// The record buffer of map items and the groups built on it (a resource:
/// `LoadedMaterials::setup` inserts it at Startup, `upload` writes the
/// records in game frames where one changed, `on_sheet_evicted` drops an
/// unloaded group).
using LoadedMaterials = core::instance_buffer::InstanceBuffer<ItemInstance>;

/// Marks an item drawable and holds its record slot (the index is also its
/// mesh tag). The slot names the records it came from, so a drawable that
/// outlives a session's records never frees a slot of the next session's.
struct SpawnedItem {
  core::instances::InstanceSlot slot;
};

/// The quad and material of `group` (a cell-sized quad, as effects have),
/// requesting its sheet from `appearances` and building them on the group's
/// first use.
GroupMaterial group_material(const core::sprite::Appearances& appearances,
                             LoadedMaterials& materials, const std::string& group);

/// What one drawable shows: the sprite, its variant and the part of its cell.
struct DrawnSprite {
  core::sprite::SpriteConfigHandle config;
  core::sprite::Pattern pattern{};
  std::array<float, 4> box{};
};

/// Takes a record slot (the most recently freed one, else a new one), fills
/// it with the box, the shift and the animator's first sprite, and queues the
/// spawn of the drawable with `translation` and `order`. Returns the entity.
engine::Entity spawn_drawable(engine::Commands& commands, ItemInstances& records,
                              const GroupMaterial& group, const DrawnSprite& sprite,
                              std::array<float, 3> translation,
                              const map::draw_order::DrawOrder& order);

/// Copies the first layer's sprite of every drawable whose animator moved
/// into its record (Update, after the animators, in game); the records are
/// marked only when a sprite really changed.
void update_item_instances(engine::World& world);

/// Observer of the removal of `SpawnedItem` (also on despawn): frees its slot.
void on_remove_item(engine::World& world, engine::On<engine::OnRemove<SpawnedItem>>& on);

}  // namespace items::material
