/*
 * Connects the server's messages and the toggle event to the skills window. The network observers
 * write `SkillsState` whether or not a window exists, so opening one reads stored values and asks
 * the server for nothing. The toggle tells open from closed by the `SkillsWindow` marker alone; no
 * separate flag has to be kept in step.
 */
#include "game_ui/skills/plugin.hpp"

#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>
#include <engine/ecs/query.hpp>

#include "core/game_state.hpp"
#include "game_ui/skills/window.hpp"
#include "game_ui/window/components.hpp"
#include "game_ui/window/events.hpp"

namespace game_ui::skills {

void on_toggle_skills_window(engine::World& world, engine::On<ToggleSkillsWindow>&) {
  for (auto [ref, marker] :
       world.query<const game_ui::window::UiWindowRef, const window::SkillsWindow>()) {
    (void)marker;
    // The window system puts `UiWindowRef` on the content root, beside the marker, so the id to
    // close is read there. Returning here keeps the same event from opening a new window.
    world.commands().trigger(game_ui::window::CloseUIWindow{ref.window});
    return;
  }
  const auto* ui = world.resource<assets::GameUiAssets>();
  // Without the assets there is no font or picture to build with, so the toggle is dropped, not
  // deferred.
  if (!ui) return;
  auto& commands = world.commands();
  const auto content = window::spawn_skills_content(commands, *ui, world.res<SkillsState>());
  commands.trigger(game_ui::window::AddUIWindow{
      .title = "Skills", .buttons = {}, .content = content, .height = 150});
}

void SkillsPlugin::build(engine::App& app) {
  // A state already in the world is kept; the observers below need one to write to.
  app.world().insert_resource_if_absent(SkillsState{});
  app.add_observer<network::events::PlayerSkills>(state::on_player_skills);
  app.add_observer<network::events::SkillChanged>(state::on_skill_changed);
  app.add_observer<network::events::ExperienceChanged>(state::on_experience_changed);
  app.add_observer<ToggleSkillsWindow>(on_toggle_skills_window);
  app.add_observer<network::events::AgentSpeedUpdated>(state::on_speed_changed);
  app.add_observer<network::events::SpawnPlayer>(state::on_player_spawned);
  app.add_systems(engine::Update, engine::system<&window::update_skills_window>()
                                      .run_if(engine::in_state(core::GameState::InGame))
                                      .run_if(engine::resource_changed<SkillsState>()));
}

}  // namespace game_ui::skills
