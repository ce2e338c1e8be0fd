// The drawing side every kind of instanced sheet drawing shares (map items,
// effects and missiles, creatures): one storage buffer holding the records of
// all drawn things of the kind (a thing's record slot is its mesh tag), the
// quad and material of each sheet group that all of the group's things share,
// the upload of the records in frames where one changed, and the release of
// slots and of an unloaded group's material; and the reading of a record
// back, from which a material tells where a thing is drawn. A kind is named
// by its record type; `Stride` is the byte length of one entry of the
// shader's array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <engine/ecs/observer.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/material2d.hpp>

#include "core/instances.hpp"
#include "core/sheet_eviction.hpp"
#include "core/sprite.hpp"

namespace core::instance_buffer {

/// The record of `slot` as last written to `buffer`, entries `Stride` bytes
/// apart; none past the buffer's end.
template <class Record, std::size_t Stride = sizeof(Record)>
std::optional<Record> record_in(const engine::render::StorageBufferHandle& buffer,
                                std::uint32_t slot) {
  const engine::render::RecordBuffer* records = buffer.get();
  const std::size_t at = std::size_t{slot} * Stride;
  if (!records || records->bytes.size() < sizeof(Record) ||
      at > records->bytes.size() - sizeof(Record))
    return std::nullopt;
  Record r;
  std::memcpy(&r, records->bytes.data() + at, sizeof(Record));
  return r;
}

/// What every drawn thing of one sheet group draws with: its quad, centred
/// on the entity, and the group's material. Copies share the material.
struct SheetGroup {
  engine::render::RectMesh mesh;
  engine::render::MaterialHandle material;
};

/// Builds the quad and material of a group on `sheet`, whose things' records
/// are read from `buffer`.
using MakeGroup = SheetGroup (*)(const sprite::SpriteSheet& sheet,
                                 const engine::render::StorageBufferHandle& buffer);

/// The record buffer of the kind whose records are `Record`s, and the groups
/// built on it (a resource, inserted by `setup`; the records themselves are
/// the resource `InstanceManager<Record>`).
template <class Record, std::size_t Stride = sizeof(Record)>
struct InstanceBuffer {
  static_assert(sizeof(Record) <= Stride, "a record must fit in one buffer entry");
  using Records = instances::InstanceManager<Record>;

  engine::render::StorageBufferHandle buffer;
  std::unordered_map<std::string, SheetGroup> groups;

  /// Inserts the resource with a buffer of one zero byte, never empty, as a
  /// shader may read it before the first record (Startup).
  static void setup(engine::World& world) {
    engine::render::RecordBuffer first;
    first.bytes.assign(1, std::byte{0});
    world.insert_resource(
        InstanceBuffer{engine::render::StorageBufferHandle(std::move(first)), {}});
  }

  /// Writes every record, `Stride` bytes apart, into the buffer when one
  /// changed since the last upload (PostUpdate). Without the buffer nothing
  /// is written and the records stay marked.
  static void upload(engine::World& world) {
    auto records = world.resource_mut<Records>();
    if (!records || !records->dirty()) return;
    auto drawing = world.resource_mut<InstanceBuffer>();
    if (!drawing || !drawing->buffer) return;
    // The renderer refreshes a storage buffer whenever its handle is edited,
    // for every material that reads it: no material needs a rebuild.
    drawing.bypass().buffer.edit().bytes = records->template pack<Stride>();
    records.edit().clear_dirty();
  }

  /// Gives `slot` back to the records. Its record keeps its bytes until the
  /// slot is taken again; nothing draws it, so nothing is uploaded.
  static void release(engine::World& world, instances::InstanceSlot slot) {
    if (auto records = world.resource_mut<Records>()) records.bypass().release(slot);
  }

  /// Observer of `SheetEvicted`: drops the group's quad and material, so the
  /// next use builds them on the reloaded sheet.
  static void on_sheet_evicted(engine::World& world, engine::On<sheet_eviction::SheetEvicted>& on) {
    if (auto drawing = world.resource_mut<InstanceBuffer>())
      drawing.bypass().groups.erase(on->group);
  }

  /// The quad and material of `group`, built by `make` on the group's first
  /// use. The sheet is asked for first, so its image is requested (again,
  /// after an unloading) before a material holds its handle.
  SheetGroup group(const sprite::Appearances& appearances, const std::string& name,
                   MakeGroup make) {
    const sprite::SpriteSheet& sheet = appearances.get_sheet(name);
    if (auto it = groups.find(name); it != groups.end()) return it->second;
    return groups.insert_or_assign(name, make(sheet, buffer)).first->second;
  }
};

}  // namespace core::instance_buffer
