// The drawing side shared by map effects and missiles: the 32-byte record
// each drawn one has in their instance buffer (its slot is its mesh tag),
// whose layout map items' records share, and the quad and material of a
// sheet group, which map items draw with too.
// The record layout is what "shaders/items.glsl" reads; offsets are binding.
// Also the map effects themselves: spawned per tile from the server's
// message, kept current while their animation moves, despawned when their
// lifetime or animation is over, and all despawned when the game is left.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <engine/ecs/observer.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/material2d.hpp>
#include <engine/time/timer.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

#include "core/instance_buffer.hpp"
#include "core/instances.hpp"
#include "core/sheet_eviction.hpp"
#include "core/sprite.hpp"
#include "map/draw_order.hpp"
#include "map/position.hpp"

namespace network::events {
struct ShowEffect;
}

namespace core::effects {

/// The per-instance record of a thing drawn from one sheet cell by the
/// shader of `kShader` (effects, missiles, map items), as the shader reads
/// it (little-endian, 4-byte aligned). The box is the shown part of the
/// sprite cell, in sheet pixels from the cell's top-left corner; the shift
/// moves the picture by that many pixels right and down. `Kind` keeps the
/// kinds apart: each has its own records and buffer.
template <class Kind>
struct CellRecord {
  /// The sheet cell, counted row by row from the top-left one.
  std::uint32_t sprite = 0;
  std::uint32_t reserved = 0;
  float box_left = 0;
  float box_top = 0;
  float box_width = 0;
  float box_height = 0;
  float shift_x = 0;
  float shift_y = 0;

  friend bool operator==(const CellRecord&, const CellRecord&) = default;
};

/// The record of an effect or missile.
using EffectInstance = CellRecord<struct EffectKind>;
static_assert(sizeof(EffectInstance) == 32 && std::is_trivially_copyable_v<EffectInstance>);
static_assert(offsetof(EffectInstance, reserved) == 4 && offsetof(EffectInstance, box_left) == 8 &&
              offsetof(EffectInstance, box_top) == 12 &&
              offsetof(EffectInstance, box_width) == 16 &&
              offsetof(EffectInstance, box_height) == 20 &&
              offsetof(EffectInstance, shift_x) == 24 && offsetof(EffectInstance, shift_y) == 28);

/// The records of every effect and missile (a resource).
using EffectInstances = instances::InstanceManager<EffectInstance>;

/// The shader file of effects, missiles and map items, in the asset folder.
inline constexpr std::string_view kShader = "shaders/items.glsl";
/// Its blocks: the records (std430), the sheet's grid and sprite size (std140).
inline constexpr std::string_view kInstancesBlock = "Instances";
inline constexpr std::string_view kGridSizeBlock = "GridSize";
inline constexpr std::string_view kSpriteSizeBlock = "SpriteSize";

/// The material of one sheet group's effects and missiles.
struct EffectMaterial {
  /// The group's sheet image.
  sprite::ImageHandle texture;
  /// The shared record buffer.
  engine::render::StorageBufferHandle instances;
  /// Sprite columns and rows of the sheet.
  std::array<float, 2> grid_size{};
  /// One cell's width and height in pixels.
  std::array<float, 2> sprite_size{};

  /// As the renderer draws it: the shader file, the sheet sampled on unit 0,
  /// the two sizes as 8-byte uniform blocks and the record buffer.
  engine::render::Material2d to_material2d() const;
};

/// The most of the world the shader of `kShader` colours for `draw`, whose
/// tag is the slot of its record in `records`, on a sheet of cells of
/// `sprite_size` pixels; none for a slot past the buffer's end.
std::optional<engine::render::WorldRect> cell_reach(
    const engine::render::StorageBufferHandle& records, std::array<float, 2> sprite_size,
    const engine::render::MeshDraw& draw);

/// What every effect or missile of one sheet group draws with.
using EffectGroup = instance_buffer::SheetGroup;

/// The record buffer of effects and missiles and the groups built on it (a
/// resource: `EffectMaterials::setup` inserts it at Startup, `upload` writes
/// the records in game frames where one changed, `on_sheet_evicted` drops an
/// unloaded group).
using EffectMaterials = instance_buffer::InstanceBuffer<EffectInstance>;

/// A group of cell-sized things drawn by the shader of `kShader` (effects,
/// missiles, map items): a quad of the cell's size centred on the entity (one
/// unit per sheet pixel) and a material of the sheet reading `buffer`.
instance_buffer::SheetGroup cell_group(const sprite::SpriteSheet& sheet,
                                       const engine::render::StorageBufferHandle& buffer);

/// Marks an effect on the map; `lifetime` ends it, else its finished animation.
struct Effect {
  std::optional<engine::Timer> lifetime;
};

/// The record slot of a drawn effect or missile; its index is also the
/// entity's mesh tag.
struct EffectSlot {
  instances::InstanceSlot slot;
};

/// The quad and material of `group` (a `cell_group`), requesting its sheet
/// from `appearances` and building them on the group's first use.
EffectGroup group_material(const sprite::Appearances& appearances, EffectMaterials& materials,
                           const std::string& group);

/// Gives the slot of `entity` back to `EffectInstances`: the body shared by
/// the removal observers of effects and missiles.
void release_effect_slot(engine::World& world, engine::Entity entity);

/// Observer of the removal of `Effect` (also on despawn).
void on_remove_effect(engine::World& world, engine::On<engine::OnRemove<Effect>>& on);

/// The order of effects among the things of their tile (over creatures,
/// under items drawn on top).
inline constexpr float kEffectSub = 144.0F;
/// The life of an effect whose animation has no pass to time.
inline constexpr std::chrono::milliseconds kUntimedLifetime{300};

/// Where a sprite of `sprite_size` pixels on `tile` is drawn, in game-camera
/// units relative to its floor's entity: the tile's corner, moved half a tile
/// east (width at most 32) and half a tile south (height at most 32) so that
/// a small sprite sits on its tile, while a larger one keeps the corner.
std::array<float, 2> placement(const map::position::Position& tile,
                               std::array<float, 2> sprite_size);

/// The part of the cell shown for pattern column `px`: the configuration's
/// box of that column, else the whole cell of `sprite_size`.
std::array<float, 4> pattern_box(const sprite::SpriteConfig& config, std::uint32_t px,
                                 std::array<float, 2> sprite_size);

/// A record with `sprite_id`, the box of pattern column `px` and the
/// configuration's shift.
EffectInstance make_record(const sprite::SpriteConfig& config, std::uint32_t px,
                           std::array<float, 2> sprite_size, std::uint32_t sprite_id);

/// How long an effect of `animation` lives: one pass of its phases for an
/// endless (infinite or ping-pong) animation, with ranged phases drawn here;
/// `kUntimedLifetime` without timed phases; nothing for a counted animation,
/// which lives until its animator has finished.
std::optional<engine::Nanos> effect_lifetime(const sprite::SpriteAnimation& animation);

/// Queues the spawn of a drawn effect or missile as a child of `floor`, with
/// what both kinds carry (quad, material, mesh tag and slot, transform, draw
/// order, inherited visibility, the group's sheet in use) and `extra`.
template <class... Extra>
engine::Entity spawn_on_floor(engine::Commands& commands, engine::Entity floor,
                              const EffectGroup& group, const std::string& group_name,
                              instances::InstanceSlot slot, engine::Transform transform,
                              const map::draw_order::DrawOrder& order, Extra&&... extra) {
  const engine::Entity entity =
      commands.spawn(group.mesh, engine::render::MeshMaterial2d{group.material},
                     engine::render::MeshTag{slot.index}, EffectSlot{slot}, transform, order,
                     engine::Visibility::Inherited, sheet_eviction::SheetUser{group_name},
                     std::forward<Extra>(extra)...);
  commands.add_child(floor, entity);
  return entity;
}

/// Observer of `ShowEffect`: one effect per offset on the tile (x + dx,
/// y + dy, z), coordinates wrapping at 16 bits. An effect the assets lack,
/// or a floor without a floor entity, is logged and ignored.
void on_show_effect(engine::World& world, engine::On<network::events::ShowEffect>& on);

/// Copies the first layer's sprite of every effect whose animator moved into
/// its record (Update, after the animators, in game).
void update_effect_instances(engine::World& world);

/// Advances effect lifetimes by the frame's game time and despawns effects
/// whose lifetime ran out or, without one, whose animation finished (Update,
/// after the animators, in game).
void despawn_finished_effects(engine::World& world);

/// Leaving the game: despawns every effect, then puts an empty record
/// manager in place, so the next game starts from slot 0. Slots released
/// after the reset belong to the old manager and leave the new one alone.
void cleanup_session(engine::World& world);

}  // namespace core::effects
