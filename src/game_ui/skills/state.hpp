// What the server reports of the player's character for the skills window:
// the skills it has sent, the experience and the walking speed. Kept in every
// state, whether or not the window is open; a new session starts empty.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include <engine/ecs/world.hpp>

#include "game_ui/skills/types.hpp"
#include "network/events.hpp"

namespace game_ui::skills::state {

/// A hash of skill types that is the same in every run.
struct SkillTypeHash {
  std::size_t operator()(types::SkillType t) const noexcept { return static_cast<std::size_t>(t); }
};

/// The player's skills, experience and speed; empty, 0 and 0 at first.
struct SkillsState {
  /// Only the types the server has sent.
  std::unordered_map<types::SkillType, types::SkillProgress, SkillTypeHash> skills;
  std::uint64_t experience = 0;
  std::uint16_t speed = 0;
  friend bool operator==(const SkillsState&, const SkillsState&) = default;
};

/// The text the window shows for a skill ("Magic Level" for magic).
std::string_view skill_label(types::SkillType skill);

/// Observer: the whole skills list replaces the map, and sets the experience.
void on_player_skills(engine::World& world, engine::On<network::events::PlayerSkills>& event);
/// Observer: one skill changed.
void on_skill_changed(engine::World& world, engine::On<network::events::SkillChanged>& event);
/// Observer: the experience changed.
void on_experience_changed(engine::World& world,
                           engine::On<network::events::ExperienceChanged>& event);
/// Observer: a creature's speed changed; only the player's own is kept.
void on_speed_changed(engine::World& world, engine::On<network::events::AgentSpeedUpdated>& event);
/// Observer: the player's description carries his speed.
void on_player_spawned(engine::World& world, engine::On<network::events::SpawnPlayer>& event);

}  // namespace game_ui::skills::state
