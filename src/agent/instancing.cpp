/*
 * Carries a creature's state into its GPU record in two stages. The first picks the still or
 * moving sprite config and sets facing and phase on the animator; the second builds a record from
 * agent and animator and stores it under the creature's slot. It should run after the first, whose
 * animator writes it follows. Hover is written to the records separately, and the second stage
 * carries that flag over.
 */
#include "agent/instancing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <engine/ecs/world.hpp>

#include "agent/glide.hpp"
#include "agent/movement.hpp"
#include "core/animation.hpp"

namespace agent::instancing {

namespace {

using components::Agent;
using components::AgentAnimConfigs;
using components::Hovered;
using core::animation::SpriteAnimator;
using material::AgentInstance;
using material::AgentInstances;
using movement::Moving;

// The phase a step at `progress` shows: its share of the phases, held to the
// last one (a step that overran, or of no length, shows the last).
std::uint32_t phase_of(float progress, std::uint32_t count) {
  // With 8 phases, a share of 0.5 gives phase 4, and 1.0 gives 8, held to 7. The count must be at
  // least 1, since count - 1 would wrap at 0.
  const float raw = std::floor(static_cast<float>(count) * progress);
  std::uint32_t phase = 0;
  // As a float the 32-bit maximum rounds up to 2^32, so this catches every value too large to
  // cast. NaN fails both tests and leaves phase 0.
  if (raw >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) {
    phase = std::numeric_limits<std::uint32_t>::max();
  } else if (raw > 0.0F) {
    phase = static_cast<std::uint32_t>(raw);
  }
  return std::min(phase, count - 1);
}

}  // namespace

SpriteIds sprite_ids(const core::sprite::SpriteConfig& config, std::uint32_t phase,
                     std::uint32_t facing, std::uint32_t pattern_z, std::uint8_t addon_mask) {
  SpriteIds out;
  for (std::uint32_t y = 0; y < config.pattern_y && out.count < out.ids.size(); ++y) {
    // Row 0 is always drawn; row 1 needs bit 1 of the mask's value and row 2 needs bit 2. With 3
    // rows, 2 layers and mask 2, rows 0 and 2 give four ids.
    if (y != 0 && (y & addon_mask) == 0) continue;
    for (std::uint32_t l = 0; l < config.layers && out.count < out.ids.size(); ++l) {
      out.ids[out.count++] = core::sprite::sprite_at(config, phase, {facing, y, pattern_z}, l);
    }
  }
  return out;
}

material::AgentInstance make_record(const Agent& agent, const core::sprite::SpriteConfig& config,
                                    std::uint32_t phase, bool moving, std::uint32_t hovered) {
  const auto facing = static_cast<std::uint32_t>(agent.facing);
  const SpriteIds ids = sprite_ids(config, phase, facing, agent.pattern_z, agent.addon_mask);
  AgentInstance record;
  record.sprite_ids = ids.ids;
  record.layer_count = ids.count;
  record.outfit_colors = material::pack_colors(agent.outfit_colors);
  const auto& boxes = moving ? agent.moving_boxes : agent.still_boxes;
  // A facing without a box of its own uses the first.
  record.bounds = boxes[facing < boxes.size() ? facing : 0];
  record.shift = agent.shift;
  record.hovered = hovered;
  return record;
}

void set_agent_animation_state(engine::World& world) {
  for (auto [agent, animator, moving, configs] :
       world.query<const Agent, SpriteAnimator, engine::Opt<const Moving>, const AgentAnimConfigs>(
           engine::Or<engine::Changed<Agent>, engine::Changed<Moving>>{})) {
    const auto& wanted = moving != nullptr ? configs.moving : configs.still;
    // Checked before edit(), so a creature lacking this config is not marked changed.
    if (!wanted) continue;
    auto& a = animator.edit();
    // Restarting only on a different config lets a turn or a speed change leave the running
    // animation alone.
    if (a.config != wanted) {
      a.config = wanted;
      // A fresh start on the new outfit; the timer keeps its length.
      a.timer.elapsed = engine::Nanos{0};
      a.finished = false;
      a.loops_done = 0;
      a.reverse = false;
      a.phase = 0;
      // While stepping, the phase comes from the step's progress below, so the animator's own
      // clock is stopped.
      a.paused = moving != nullptr;
    }
    // Index 1 is left alone, because sprite_ids walks those rows itself through the addon mask.
    a.pattern_index[0] = static_cast<std::uint32_t>(agent.facing);
    a.pattern_index[2] = agent.pattern_z;
    if (moving != nullptr) {
      const std::uint32_t count =
          std::max<std::uint32_t>(wanted->animation.phase_count().value_or(1), 1);
      const float t =
          glide::progress(moving->timer.elapsed().count(), moving->timer.duration().count());
      a.phase = phase_of(t, count);
    }
  }
}

void update_agent_instances(engine::World& world) {
  auto records = world.resource_mut<AgentInstances>();
  if (!records) return;
  for (auto [agent, animator, slot, moving] :
       world.query<const Agent, const SpriteAnimator, const AgentSlot, engine::Opt<const Moving>>(
           engine::Or<engine::Changed<SpriteAnimator>,
                      engine::Or<engine::Changed<Agent>, engine::Changed<Moving>>>{})) {
    const AgentInstance* record = records->get(slot.slot);
    // The old record is needed for its hover flag: make_record starts from an empty one, and a
    // turn would otherwise clear the highlight.
    if (record == nullptr || !animator.config) continue;
    // `update` marks the records dirty only when the bytes really differ.
    records.bypass().update(slot.slot, make_record(agent, *animator.config, animator.phase,
                                                   moving != nullptr, record->hovered));
  }
}

void sync_hover_highlight(engine::World& world) {
  auto records = world.resource_mut<AgentInstances>();
  if (!records) return;
  const auto set_hovered = [&](engine::Entity entity, std::uint32_t value) {
    const auto* slot = world.get<AgentSlot>(entity);
    if (slot == nullptr) return;
    const AgentInstance* record = records->get(slot->slot);
    if (record == nullptr) return;
    AgentInstance next = *record;
    next.hovered = value;
    records.bypass().update(slot->slot, next);
  };
  // Removals go first, so a creature that lost and regained Hovered between runs ends up
  // highlighted. A despawned one is also skipped, as its slot may already be given back.
  for (engine::Entity entity : world.removed<Hovered>()) {
    if (world.alive(entity)) set_hovered(entity, 0);
  }
  for (engine::Entity entity :
       world.query<engine::Entity>(engine::Added<Hovered>{}, engine::With<AgentSlot>{})
           .entities()) {
    set_hovered(entity, 1);
  }
}

}  // namespace agent::instancing
