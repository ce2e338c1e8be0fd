/*
 * Shows the short-lived effects the server announces, one entity per affected tile. The event
 * handler checks everything first, then for each tile creates an animator, fills a slot in the
 * shared record buffer and spawns an entity that holds both. From then on one system copies
 * changed sprite indices into the records, and another removes effects whose timer or counted
 * animation has run out. The removal observer returns the slot, so a slot lives as long as its
 * effect. Ending a session despawns what is left and starts with an empty record manager.
 */
#include "core/effects.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include <engine/time/time.hpp>

#include "core/animation.hpp"
#include "logging.hpp"
#include "map/floors.hpp"
#include "network/events.hpp"

namespace core::effects {

namespace {

constexpr std::string_view kTarget = "core::effects";

// Packs the two floats back to back, in the machine's own byte order, as the content of one
// uniform block.
std::vector<std::byte> two_floats(const std::array<float, 2>& v) {
  std::vector<std::byte> bytes(sizeof v);
  std::memcpy(bytes.data(), v.data(), sizeof v);
  return bytes;
}

// Milliseconds as a timer length, saturating instead of wrapping.
engine::Nanos saturating_nanos(std::uint64_t ms) {
  constexpr auto limit =
      static_cast<std::uint64_t>(std::numeric_limits<engine::Nanos::rep>::max() / 1'000'000);
  // The limit lies far below the signed 64-bit maximum, so the cast below cannot turn a large
  // value negative.
  if (ms > limit) return engine::Nanos::max();
  return std::chrono::duration_cast<engine::Nanos>(
      std::chrono::milliseconds{static_cast<std::int64_t>(ms)});
}

// Compares b with the room left above a, because a + b itself would already have wrapped.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

}  // namespace

engine::render::Material2d EffectMaterial::to_material2d() const {
  engine::render::Material2d m;
  m.shader = std::string(kShader);
  m.texture = texture;
  m.uniforms.push_back({std::string(kGridSizeBlock), two_floats(grid_size)});
  m.uniforms.push_back({std::string(kSpriteSizeBlock), two_floats(sprite_size)});
  m.storage.push_back({std::string(kInstancesBlock), instances});
  // Copies the buffer handle and the cell size instead of capturing this: cell_group builds the
  // material as a local, and the callback has to outlive it.
  m.reach = [records = instances, size = sprite_size](const engine::render::MeshDraw& draw) {
    return cell_reach(records, size, draw);
  };
  return m;
}

std::optional<engine::render::WorldRect> cell_reach(
    const engine::render::StorageBufferHandle& records, std::array<float, 2> sprite_size,
    const engine::render::MeshDraw& draw) {
  // Effects' and items' records are laid out alike: either reads as the other.
  const auto r = instance_buffer::record_in<EffectInstance>(records, draw.tag);
  if (!r) return std::nullopt;
  // As the shader places it: the quad is one cell, scaled by its entity;
  // the box, moved by the shift, is drawn where it lies in the cell (y down
  // from the quad's top edge).
  const engine::render::WorldRect& q = draw.quad;
  // World units per sprite pixel. The lower bound of 1 keeps a cell of size zero from causing a
  // division by zero.
  const float per_x = (q.max.x - q.min.x) / std::max(sprite_size[0], 1.0F);
  const float per_y = (q.max.y - q.min.y) / std::max(sprite_size[1], 1.0F);
  // With a 64-pixel cell on a quad 64 units wide, a box at left 0 with width 32 and shift 8 spans
  // 8 to 40 units from the quad's left edge.
  const float x0 = q.min.x + (r->box_left + r->shift_x) * per_x;
  const float x1 = q.min.x + (r->box_left + r->box_width + r->shift_x) * per_x;
  const float y0 = q.max.y - (r->box_top + r->shift_y) * per_y;
  const float y1 = q.max.y - (r->box_top + r->box_height + r->shift_y) * per_y;
  // A negative box size or scale would swap the edges, so min and max put them back in order.
  return engine::render::WorldRect{{std::min(x0, x1), std::min(y0, y1)},
                                   {std::max(x0, x1), std::max(y0, y1)}};
}

// The mesh measures exactly one cell and is centred on its entity; placement computes its
// coordinates for that centre.
instance_buffer::SheetGroup cell_group(const sprite::SpriteSheet& sheet,
                                       const engine::render::StorageBufferHandle& buffer) {
  const EffectMaterial material{sheet.texture(), buffer, sheet.grid_size(), sheet.sprite_size()};
  return {engine::render::RectMesh{{sheet.sprite_size()[0], sheet.sprite_size()[1]},
                                   engine::render::Anchor::center()},
          engine::render::MaterialHandle(material.to_material2d())};
}

// Passes cell_group as the function that makes a group's mesh and material from its sheet and the
// record buffer.
EffectGroup group_material(const sprite::Appearances& appearances, EffectMaterials& materials,
                           const std::string& group) {
  return materials.group(appearances, group, &cell_group);
}

void release_effect_slot(engine::World& world, engine::Entity entity) {
  if (const auto* slot = world.get<EffectSlot>(entity)) EffectMaterials::release(world, slot->slot);
}

// Hooked to the removal itself, so code that despawns an effect, whether for age, a finished
// animation or the end of a session, need not release the slot.
void on_remove_effect(engine::World& world, engine::On<engine::OnRemove<Effect>>& on) {
  release_effect_slot(world, on.target());
}

std::array<float, 2> placement(const map::position::Position& tile,
                               std::array<float, 2> sprite_size) {
  // Each floor above the ground is drawn one tile further left and up.
  const float floor_offset = 224.0F - 32.0F * static_cast<float>(tile.z);
  // Cells of up to 32 pixels move half a tile right and down. As quads are centred, a 32-pixel and
  // a 64-pixel cell then share their right and bottom edges: for tile x 100 on floor 7 both end at
  // 3232.
  const float shift_x = sprite_size[0] <= 32.0F ? 16.0F : 0.0F;
  const float shift_y = sprite_size[1] <= 32.0F ? -16.0F : 0.0F;
  return {32.0F * static_cast<float>(tile.x) - floor_offset + shift_x,
          floor_offset - 32.0F * static_cast<float>(tile.y) + shift_y};
}

// Boxes are chosen by the x variant alone; a variant without a box of its own uses the whole cell.
std::array<float, 4> pattern_box(const sprite::SpriteConfig& config, std::uint32_t px,
                                 std::array<float, 2> sprite_size) {
  if (px < config.boxes.size()) return config.boxes[px];
  return {0.0F, 0.0F, sprite_size[0], sprite_size[1]};
}

EffectInstance make_record(const sprite::SpriteConfig& config, std::uint32_t px,
                           std::array<float, 2> sprite_size, std::uint32_t sprite_id) {
  const auto box = pattern_box(config, px, sprite_size);
  return EffectInstance{sprite_id, 0,      box[0],          box[1],
                        box[2],    box[3], config.shift[0], config.shift[1]};
}

// Gives one pass through the phases as the lifetime. No value means a counted animation, which
// ends when its animator finishes; an animation without timed phases gets the fixed untimed
// lifetime, since its animator would never end it.
std::optional<engine::Nanos> effect_lifetime(const sprite::SpriteAnimation& animation) {
  const engine::Nanos untimed = kUntimedLifetime;
  if (const auto* u = std::get_if<sprite::UniformAnimation>(&animation.form)) {
    if (u->phase_count == 0 || u->phase_duration.count() <= 0) return untimed;
    if (u->loop_type.kind == sprite::LoopType::Kind::Counted) return std::nullopt;
    const auto per_phase = static_cast<std::uint64_t>(u->phase_duration.count());
    // Dividing first detects an overflow before it happens; the phase count is not zero here.
    // Eight phases of 100 ms give 800 ms.
    const auto pass = per_phase > std::numeric_limits<std::uint64_t>::max() / u->phase_count
                          ? std::numeric_limits<std::uint64_t>::max()
                          : per_phase * u->phase_count;
    return saturating_nanos(pass);
  }
  if (const auto* p = std::get_if<sprite::PhasedAnimation>(&animation.form)) {
    const bool timed = std::ranges::any_of(p->phases, [](const sprite::PhaseRange& r) {
      return r != sprite::PhaseRange{0, 0};
    });
    if (!timed) return untimed;
    if (p->loop_type.kind == sprite::LoopType::Kind::Counted) return std::nullopt;
    // Drawn apart from the animator's own draws: the two need not agree.
    std::uint64_t pass = 0;
    // Asks for one duration per phase and adds them up: 100, 150 and 100 ms give a lifetime of 350
    // ms.
    for (std::uint32_t phase = 0; phase < p->phases.size(); ++phase) {
      pass =
          saturating_add(pass, static_cast<std::uint64_t>(animation.phase_duration(phase).count()));
    }
    return saturating_nanos(pass);
  }
  return untimed;
}

void on_show_effect(engine::World& world, engine::On<network::events::ShowEffect>& on) {
  const auto& event = on.event();
  const auto* appearances = world.resource<sprite::Appearances>();
  if (appearances == nullptr) return;
  const auto found = appearances->effects.find(event.effect_id);
  if (found == appearances->effects.end()) {
    logging::logger(kTarget)->warn("server sent effect {}, which this client's assets do not have",
                                   event.effect_id);
    return;
  }
  const sprite::SpriteConfigHandle& config = found->second;
  const auto z = event.position.z;
  const auto* floors = world.resource<map::floors::FloorEntities>();
  // The floor number comes from the server, so it is checked before it indexes the floor entities
  // below.
  if (z >= map::floors::kFloorCount || floors == nullptr) {
    logging::logger(kTarget)->warn(
        "server sent effect {} on floor {}, which the map does not have; ignored", event.effect_id,
        z);
    return;
  }
  auto materials = world.resource_mut<EffectMaterials>();
  auto records = world.resource_mut<EffectInstances>();
  // The last early return: no slot is allocated before this point, so none of these exits can
  // leave one behind.
  if (!materials || !records) return;

  const EffectGroup group = group_material(*appearances, materials.bypass(), config->group);
  const auto sprite_size = appearances->get_sheet(config->group).sprite_size();
  const auto lifetime = effect_lifetime(config->animation);
  // A pattern size of 0 counts as 1, since the tile coordinates are taken modulo these sizes.
  const auto pattern_x = std::max<std::uint32_t>(config->pattern_x, 1);
  const auto pattern_y = std::max<std::uint32_t>(config->pattern_y, 1);
  const engine::Entity floor = (*floors)[z];
  auto& commands = world.commands();

  for (const auto& [dx, dy] : event.delta) {
    // The protocol's coordinates are 16-bit: offsets past an edge wrap.
    const map::position::Position tile{static_cast<std::uint16_t>(event.position.x + dx),
                                       static_cast<std::uint16_t>(event.position.y + dy), z};
    // The variant follows the map position, so neighbouring tiles show neighbouring variants: with
    // a pattern width of 4, x 103 gives 3 and x 104 gives 0.
    const std::uint32_t px = tile.x % pattern_x;
    const std::uint32_t py = tile.y % pattern_y;
    animation::SpriteAnimator animator(config, px, py, 0);
    const auto slot = records.bypass().allocate();
    // The record is written before the spawn, while the animator is still here to be read; the
    // spawn call moves it away.
    records.bypass().update(slot, make_record(*config, px, sprite_size, animator.layer_ids[0]));
    const auto [x, y] = placement(tile, sprite_size);
    std::optional<engine::Timer> timer;
    // Left empty for counted animations, which tells despawn_finished_effects to watch the
    // animator.
    if (lifetime) timer.emplace(*lifetime, engine::TimerMode::Once);
    spawn_on_floor(commands, floor, group, config->group, slot,
                   engine::Transform::from_xyz(x, y, 0.0F),
                   map::draw_order::DrawOrder{1, kEffectSub, tile}, std::move(animator),
                   Effect{std::move(timer)});
  }
}

void update_effect_instances(engine::World& world) {
  auto records = world.resource_mut<EffectInstances>();
  if (!records) return;
  for (auto [animator, slot] : world.query<const animation::SpriteAnimator, const EffectSlot>(
           engine::With<Effect>{}, engine::Changed<animation::SpriteAnimator>{})) {
    const EffectInstance* record = records->get(slot.slot);
    if (record == nullptr) continue;
    // Starts from the stored record, so the box and shift written at the spawn stay as they are.
    EffectInstance next = *record;
    next.sprite = animator.layer_ids[0];
    // Marks the records dirty only when the sprite really changed.
    records.bypass().update(slot.slot, next);
  }
}

void despawn_finished_effects(engine::World& world) {
  const auto* time = world.resource<engine::Time>();
  // Without a clock no timer advances, but effects whose counted animation has finished are still
  // removed.
  const engine::Nanos delta = time != nullptr ? time->delta() : engine::Nanos{0};
  auto& commands = world.commands();
  for (auto [entity, effect, animator] :
       world.query<engine::Entity, Effect, engine::Opt<const animation::SpriteAnimator>>()) {
    bool finished = false;
    if (effect->lifetime) {
      // Ageing is bookkeeping: nothing reads a change of it.
      auto& lifetime = *effect.bypass().lifetime;
      lifetime.tick(delta);
      finished = lifetime.finished();
    } else {
      // Without a lifetime only the animation can end it.
      finished = animator == nullptr || animator->finished;
    }
    if (finished) commands.despawn(entity);
  }
}

void cleanup_session(engine::World& world) {
  auto& commands = world.commands();
  for (engine::Entity effect : world.query<engine::Entity>(engine::With<Effect>{}).entities()) {
    commands.despawn(effect);
  }
  // Queued after the despawns, so their slots go back to the old manager
  // first; a release arriving later names that manager and is ignored.
  commands.insert_resource(EffectInstances{});
}

}  // namespace core::effects
