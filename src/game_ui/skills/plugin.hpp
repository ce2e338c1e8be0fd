// The skills window's plugin: `SkillsState` follows the server's messages in
// every state, the skills button's `ToggleSkillsWindow` opens the window into
// a dock or closes it, and an open window follows the state in the game.
#pragma once

#include <engine/app/app.hpp>
#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>

#include "game_ui/skills/state.hpp"

namespace game_ui::skills {

using state::SkillsState;

/// Opens the skills window, or closes it when it is open.
struct ToggleSkillsWindow {};

/// Observer: closes the open skills window, or builds one from the current state.
void on_toggle_skills_window(engine::World& world, engine::On<ToggleSkillsWindow>& event);

class SkillsPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::skills
