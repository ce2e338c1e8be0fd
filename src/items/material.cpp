/*
 * Ties each drawable entity to one record in the instance buffer for as long as it lives. Spawning
 * allocates the slot and fills the record, the update rewrites its sprite when the animator
 * changes, and the removal observer gives the slot back.
 */
#include "items/material.hpp"

#include <utility>

#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

#include "core/animation.hpp"
#include "core/effects.hpp"

namespace items::material {

GroupMaterial group_material(const core::sprite::Appearances& appearances,
                             LoadedMaterials& materials, const std::string& group) {
  return materials.group(appearances, group, &core::effects::cell_group);
}

engine::Entity spawn_drawable(engine::Commands& commands, ItemInstances& records,
                              const GroupMaterial& group, const DrawnSprite& sprite,
                              std::array<float, 3> translation,
                              const map::draw_order::DrawOrder& order) {
  const auto slot = records.allocate();
  const auto& [px, py, pz] = sprite.pattern;
  core::animation::SpriteAnimator animator(sprite.config, px, py, pz);
  const auto& [left, top, width, height] = sprite.box;
  // Written before the spawn below, which moves the animator away; its first sprite has to be read
  // while it is still here.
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
    // The slot no longer names a record in this buffer, so there is nothing to refresh.
    if (record == nullptr) continue;
    // Starts from the stored record, so the box and the shift stay as they were spawned.
    ItemInstance next = *record;
    next.sprite = animator.layer_ids[0];
    records.bypass().update(item.slot, next);
  }
}

void on_remove_item(engine::World& world, engine::On<engine::OnRemove<SpawnedItem>>& on) {
  // The slot is read from the component being removed, so this relies on the component still being
  // present while the observer runs.
  if (const auto* item = world.get<SpawnedItem>(on.target()))
    LoadedMaterials::release(world, item->slot);
}

}  // namespace items::material
