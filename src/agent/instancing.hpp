// Creatures on screen: their instance buffer with one material and quad per
// sheet group, the spawner that makes one complete creature (entity, record
// slot, material, heads-up children), and the systems that keep each
// creature's animator and record in step with its outfit, facing, step and
// hover state. A record is marked for upload only when its bytes changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <engine/render/material2d.hpp>

#include "agent/components.hpp"
#include "agent/material.hpp"
#include "core/instance_buffer.hpp"
#include "core/instances.hpp"
#include "core/sheet_eviction.hpp"
#include "core/sprite.hpp"
#include "map/position.hpp"

namespace engine {
class World;
}

namespace agent::instancing {

/// The creatures' record buffer, 64 bytes per entry, and the material and
/// quad of each sheet group a creature was spawned for (a resource, kept for
/// the whole run: `LoadedMaterials::setup` inserts it at Startup, `upload`
/// writes the records in game frames where one changed, `on_sheet_evicted`
/// drops an unloaded group).
using LoadedMaterials =
    core::instance_buffer::InstanceBuffer<material::AgentInstance, material::kInstanceStride>;

/// The record slot of a creature; its index is also the mesh tag.
struct AgentSlot {
  core::instances::InstanceSlot slot;
};

/// The side of a creature's quad, centred on its entity.
inline constexpr float kQuadSize = 64.0F;

/// Up to six sprite ids of `config` for `phase`, facing column `facing`,
/// pattern row z `pattern_z` and the rows `addon_mask` lets through: for each
/// drawn row all its layers; an index past the list gives 0.
struct SpriteIds {
  std::array<std::uint32_t, 6> ids{};
  std::uint32_t count = 0;
};
SpriteIds sprite_ids(const core::sprite::SpriteConfig& config, std::uint32_t phase,
                     std::uint32_t facing, std::uint32_t pattern_z, std::uint8_t addon_mask);

/// The record of `agent` showing `config` at `phase`, with the moving box
/// when `moving`; `hovered` as given.
material::AgentInstance make_record(const components::Agent& agent,
                                    const core::sprite::SpriteConfig& config, std::uint32_t phase,
                                    bool moving, std::uint32_t hovered);

/// The creature to make.
struct NewAgent {
  components::AgentId id;
  core::sprite::OutfitId outfit;
  core::sprite::OutfitColors colors;
  components::FacingDirection facing = components::FacingDirection::North;
  std::uint16_t speed = 0;
  map::position::Position position;
  std::string name;
  components::AgentKind kind = components::AgentKind::Creature;
  std::optional<components::Health> health;
  std::optional<components::Mana> mana;
};

/// Makes one complete creature with queued commands (its id is usable at
/// once): nothing when the sprite model lacks the outfit. The name label
/// uses the regular UI font.
std::optional<engine::Entity> spawn_agent(engine::World& world, NewAgent fresh);

/// Picks still or moving outfit, facing and (while stepping) the phase.
void set_agent_animation_state(engine::World& world);

/// Writes the records of creatures whose look changed.
void update_agent_instances(engine::World& world);

/// Sets and clears the hover flag of records.
void sync_hover_highlight(engine::World& world);

}  // namespace agent::instancing
