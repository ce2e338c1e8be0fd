/*
 * Folds the server's messages into the one `SkillsState` resource that the window reads. Speed
 * arrives by two routes: with the player's spawn, taken as it is, and through later updates for
 * any agent, which are filtered by id.
 */
#include "game_ui/skills/state.hpp"

#include <optional>

#include "agent/components.hpp"
#include "player/components.hpp"

namespace game_ui::skills::state {

std::string_view skill_label(types::SkillType skill) {
  return skill == types::SkillType::Magic ? "Magic Level" : types::skill_name(skill);
}

void on_player_skills(engine::World& world, engine::On<network::events::PlayerSkills>& event) {
  auto& state = world.res_mut<SkillsState>().edit();
  state.experience = event->experience;
  // Clearing first drops the types that the new list no longer names.
  state.skills.clear();
  // Of two entries for one type the later wins.
  for (const auto& [type, progress] : event->skills) state.skills[type] = progress;
}

void on_skill_changed(engine::World& world, engine::On<network::events::SkillChanged>& event) {
  // Indexing adds a type not yet in the map, so a change that comes before the full list is kept
  // until that list replaces it.
  world.res_mut<SkillsState>().edit().skills[event->skill] = event->progress;
}

void on_experience_changed(engine::World& world,
                           engine::On<network::events::ExperienceChanged>& event) {
  world.res_mut<SkillsState>().edit().experience = event->experience;
}

void on_speed_changed(engine::World& world, engine::On<network::events::AgentSpeedUpdated>& event) {
  std::optional<agent::components::AgentId> own;
  int players = 0;
  for (auto [agent, player] :
       world.query<const agent::components::Agent, const player::components::Player>()) {
    (void)player;
    own = agent.id;
    ++players;
  }
  // The count is tested first because `own` is empty when there is no player, and dereferencing it
  // would be undefined. With two or more players the id is ambiguous, so the speed stays as it
  // was.
  if (players != 1 || *own != event->agent_id) return;
  world.res_mut<SkillsState>().edit().speed = event->speed;
}

void on_player_spawned(engine::World& world, engine::On<network::events::SpawnPlayer>& event) {
  world.res_mut<SkillsState>().edit().speed = event->speed;
}

}  // namespace game_ui::skills::state
