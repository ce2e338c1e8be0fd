#include "items/material.hpp"

#include <utility>

#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

#include "core/animation.hpp"
#include "core/effects.hpp"

namespace items::material {

engine::render::Material2d ItemMaterial::to_material2d() const {
  // Items and effects share one shader file and its blocks, so one material
  // of the same sheet and buffer is what both draw with.
  return core::effects::EffectMaterial{texture, instances, grid_size, sprite_size}
      .to_material2d();
}

void setup_resources(engine::World& world) {
  // Never empty: the shader may read the buffer before the first record.
  engine::render::RecordBuffer first;
  first.bytes.assign(1, std::byte{0});
  world.insert_resource(LoadedMaterials{engine::render::StorageBufferHandle(std::move(first)), {}});
}

GroupMaterial group_material(const core::sprite::Appearances& appearances,
                             LoadedMaterials& materials, const std::string& group) {
  // Asked first, so the sheet's image is requested (again, after an
  // unloading) before its handle goes into a material.
  const core::sprite::SpriteSheet& sheet = appearances.get_sheet(group);
  if (auto it = materials.cache.find(group); it != materials.cache.end()) return it->second;
  const ItemMaterial material{sheet.texture(), materials.buffer, sheet.grid_size(),
                              sheet.sprite_size()};
  GroupMaterial made{engine::render::RectMesh{{sheet.sprite_size()[0], sheet.sprite_size()[1]},
                                              engine::render::Anchor::center()},
                     engine::render::MaterialHandle(material.to_material2d())};
  return materials.cache.insert_or_assign(group, std::move(made)).first->second;
}

engine::Entity spawn_drawable(engine::Commands& commands, ItemInstances& records,
                              const GroupMaterial& group, const DrawnSprite& sprite,
                              std::array<float, 3> translation,
                              const map::draw_order::DrawOrder& order) {
  const auto slot = records.allocate();
  const auto& [px, py, pz] = sprite.pattern;
  core::animation::SpriteAnimator animator(sprite.config, px, py, pz);
  const auto& [left, top, width, height] = sprite.box;
  records.update(slot, ItemInstance{animator.layer_ids[0], 0, left, top, width, height,
                                    sprite.config->shift[0], sprite.config->shift[1]});
  return commands.spawn(SpawnedItem{slot}, group.mesh,
                        engine::render::MeshMaterial2d{group.material},
                        engine::render::MeshTag{slot.index},
                        engine::Transform::from_xyz(translation[0], translation[1], translation[2]),
                        order, engine::Visibility::Inherited, std::move(animator),
                        core::sheet_eviction::SheetUser{sprite.config->group});
}

void update_item_instances(engine::World& world) {
  auto records = world.resource_mut<ItemInstances>();
  if (!records) return;
  for (auto [animator, item] :
       world.query<const core::animation::SpriteAnimator, const SpawnedItem>(
           engine::Changed<core::animation::SpriteAnimator>{})) {
    const ItemInstance* record = records->get(item.slot);
    if (record == nullptr) continue;
    ItemInstance next = *record;
    next.sprite = animator.layer_ids[0];
    records.bypass().update(item.slot, next);
  }
}

void upload_instance_buffer(engine::World& world) {
  auto records = world.resource_mut<ItemInstances>();
  if (!records || !records->dirty()) return;
  auto materials = world.resource_mut<LoadedMaterials>();
  if (!materials || !materials->buffer) return;
  // Editing the buffer's handle is what the renderer watches: every material
  // that reads the buffer draws from the new bytes without being rebuilt.
  materials.bypass().buffer.edit().bytes = records->pack<sizeof(ItemInstance)>();
  records.edit().clear_dirty();
}

void on_remove_item(engine::World& world, engine::On<engine::OnRemove<SpawnedItem>>& on) {
  const auto* item = world.get<SpawnedItem>(on.target());
  auto records = world.resource_mut<ItemInstances>();
  if (item == nullptr || !records) return;
  // The record keeps its bytes until the slot is taken again; nothing draws it.
  records.bypass().release(item->slot);
}

void on_sheet_evicted(engine::World& world, engine::On<core::sheet_eviction::SheetEvicted>& on) {
  if (auto materials = world.resource_mut<LoadedMaterials>())
    materials.bypass().cache.erase(on->group);
}

}  // namespace items::material
