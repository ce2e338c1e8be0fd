// The skills window's plugin and state. The state holds what the server
// reported of the player's skills, experience and speed; a new session
// starts from the default. The window itself, which `ToggleSkillsWindow`
// opens and closes, is not built yet.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <engine/app/app.hpp>
#include <engine/app/plugin.hpp>

#include "game_ui/skills/types.hpp"

namespace game_ui::skills {

/// The skills window's data: none, experience 0 and speed 0 at first.
struct SkillsState {
  std::vector<std::pair<types::SkillType, types::SkillProgress>> skills;
  std::uint64_t experience = 0;
  std::uint16_t speed = 0;
  friend bool operator==(const SkillsState&, const SkillsState&) = default;
};

/// Opens the skills window, or closes it when it is open.
struct ToggleSkillsWindow {};

class SkillsPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override { app.init_resource<SkillsState>(); }
};

}  // namespace game_ui::skills
