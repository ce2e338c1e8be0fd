#include "core/effects.hpp"

#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace core::effects {

namespace {

std::vector<std::byte> two_floats(const std::array<float, 2>& v) {
  std::vector<std::byte> bytes(sizeof v);
  std::memcpy(bytes.data(), v.data(), sizeof v);
  return bytes;
}

}  // namespace

engine::render::Material2d EffectMaterial::to_material2d() const {
  engine::render::Material2d m;
  m.shader = std::string(kShader);
  m.texture = texture;
  m.uniforms.push_back({std::string(kGridSizeBlock), two_floats(grid_size)});
  m.uniforms.push_back({std::string(kSpriteSizeBlock), two_floats(sprite_size)});
  m.storage.push_back({std::string(kInstancesBlock), instances});
  return m;
}

void setup_resources(engine::World& world) {
  // Never empty: a buffer the shader may read before the first record.
  engine::render::RecordBuffer first;
  first.bytes.assign(1, std::byte{0});
  world.insert_resource(EffectMaterials{{}, engine::render::StorageBufferHandle(std::move(first))});
}

const EffectGroup& init_material(const std::string& group, const sprite::SpriteSheet& sheet,
                                 EffectMaterials& materials) {
  const EffectMaterial material{sheet.texture(), materials.buffer, sheet.grid_size(), sheet.sprite_size()};
  EffectGroup made{engine::render::RectMesh{{sheet.sprite_size()[0], sheet.sprite_size()[1]},
                                            engine::render::Anchor::center()},
                   engine::render::MaterialHandle(material.to_material2d())};
  return materials.groups.insert_or_assign(group, std::move(made)).first->second;
}

EffectGroup group_material(const sprite::Appearances& appearances, EffectMaterials& materials,
                           const std::string& group) {
  const sprite::SpriteSheet& sheet = appearances.get_sheet(group);
  if (auto it = materials.groups.find(group); it != materials.groups.end()) return it->second;
  return init_material(group, sheet, materials);
}

void upload_effect_buffer(engine::World& world) {
  auto records = world.resource_mut<EffectInstances>();
  if (!records || !records->dirty()) return;
  auto materials = world.resource_mut<EffectMaterials>();
  if (!materials || !materials->buffer) return;
  // The renderer refreshes a storage buffer whenever its handle is edited,
  // for every material that reads it: the materials need no rebuild.
  materials.bypass().buffer.edit().bytes = records->pack<sizeof(EffectInstance)>();
  records.edit().clear_dirty();
}

void release_effect_slot(engine::World& world, engine::Entity entity) {
  const auto* slot = world.get<EffectSlot>(entity);
  auto records = world.resource_mut<EffectInstances>();
  if (!slot || !records) return;
  // Freed records keep their bytes; nothing draws them, so nothing uploads.
  records.bypass().release(slot->slot);
}

void on_remove_effect(engine::World& world, engine::On<engine::OnRemove<Effect>>& on) {
  release_effect_slot(world, on.target());
}

void on_sheet_evicted(engine::World& world, engine::On<sheet_eviction::SheetEvicted>& on) {
  if (auto materials = world.resource_mut<EffectMaterials>()) materials.bypass().groups.erase(on->group);
}

}  // namespace core::effects
