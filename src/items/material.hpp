// The drawing side of map items: the 32-byte record each drawn item has in
// one storage buffer shared by all of them (its slot is the entity's mesh
// tag), the one quad and material per sheet group that all of that group's
// items share, the drawable entity itself, the refresh of animated records,
// the upload in frames where a record changed, and the release of slots and
// of an unloaded group's material. Offsets of the record are binding: the
// shader file shared with the effects reads them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>

#include <engine/ecs/observer.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/material2d.hpp>

#include "core/instances.hpp"
#include "core/sheet_eviction.hpp"
#include "core/sprite.hpp"
#include "map/draw_order.hpp"

namespace items::material {

/// The record of one drawn item, as the shader reads it (little-endian,
/// packed). The box is the shown part of the sprite cell in sheet pixels
/// from the cell's top-left corner; the shift moves the picture right and
/// down by that many pixels.
struct ItemInstance {
  /// The sheet cell, counted row by row from the top-left one.
  std::uint32_t sprite = 0;
  std::uint32_t reserved = 0;
  float box_left = 0;
  float box_top = 0;
  float box_width = 0;
  float box_height = 0;
  float shift_x = 0;
  float shift_y = 0;

  friend bool operator==(const ItemInstance&, const ItemInstance&) = default;
};
static_assert(sizeof(ItemInstance) == 32 && std::is_trivially_copyable_v<ItemInstance>);
static_assert(offsetof(ItemInstance, reserved) == 4 && offsetof(ItemInstance, box_left) == 8 &&
              offsetof(ItemInstance, box_top) == 12 && offsetof(ItemInstance, box_width) == 16 &&
              offsetof(ItemInstance, box_height) == 20 && offsetof(ItemInstance, shift_x) == 24 &&
              offsetof(ItemInstance, shift_y) == 28);

/// The records of every drawn map item (a resource).
using ItemInstances = core::instances::InstanceManager<ItemInstance>;

/// The material of one sheet group's items.
struct ItemMaterial {
  /// The group's sheet image.
  core::sprite::ImageHandle texture;
  /// The shared record buffer.
  engine::render::StorageBufferHandle instances;
  /// Sprite columns and rows of the sheet.
  std::array<float, 2> grid_size{};
  /// One cell's width and height in pixels.
  std::array<float, 2> sprite_size{};

  /// As the renderer draws it: the items' shader file, the sheet on unit 0,
  /// the two sizes as 8-byte uniform blocks and the record buffer.
  engine::render::Material2d to_material2d() const;
};

/// What every item of one sheet group draws with: a quad of the cell's size
/// centred on the entity (one unit per sheet pixel) and the group's
/// material. Copies share the material.
struct GroupMaterial {
  engine::render::RectMesh mesh;
  engine::render::MaterialHandle material;
};

/// The record buffer and the cache of group materials (a resource, inserted
/// by `setup_resources`).
struct LoadedMaterials {
  engine::render::StorageBufferHandle buffer;
  std::unordered_map<std::string, GroupMaterial> cache;
};

/// Marks an item drawable and holds its record slot (the index is also its
/// mesh tag). The slot names the records it came from, so a drawable that
/// outlives a session's records never frees a slot of the next session's.
struct SpawnedItem {
  core::instances::InstanceSlot slot;
};

/// Creates the record buffer (one zero byte) and inserts `LoadedMaterials`
/// holding it with an empty cache (Startup).
void setup_resources(engine::World& world);

/// The quad and material of `group`, requesting its sheet from `appearances`
/// and building them on the group's first use.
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

/// Writes every record into the shared buffer when one changed since the
/// last upload (PostUpdate, in game). Without the buffer nothing is written
/// and the records stay marked.
void upload_instance_buffer(engine::World& world);

/// Observer of the removal of `SpawnedItem` (also on despawn): frees its slot.
void on_remove_item(engine::World& world, engine::On<engine::OnRemove<SpawnedItem>>& on);

/// Observer of `SheetEvicted`: drops the group's cached quad and material,
/// so the next item of the group builds them on the reloaded sheet.
void on_sheet_evicted(engine::World& world, engine::On<core::sheet_eviction::SheetEvicted>& on);

}  // namespace items::material
