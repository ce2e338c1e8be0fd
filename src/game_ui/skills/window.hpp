// The skills window's content: the experience, the speed and one row per
// skill the server has sent, each skill with a thin red bar of its progress
// towards the next level. The set of rows is fixed when the window opens;
// while it is open the texts and bars follow `SkillsState`.
#pragma once

#include <array>
#include <string>

#include <engine/ecs/world.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/skills/state.hpp"

namespace game_ui::skills::window {

/// Marks the window's content root.
struct SkillsWindow {};
/// On the experience row: its value text.
struct ExperienceRow {
  engine::Entity value;
};
/// On the speed row: its value text.
struct SpeedRow {
  engine::Entity value;
};
/// On a skill row: its level text, its bar's fill node and its skill.
struct SkillRow {
  engine::Entity level;
  engine::Entity fill;
  types::SkillType skill;
};

/// The order of the skill rows.
inline constexpr std::array<types::SkillType, 7> kRowOrder{
    types::SkillType::Level,     types::SkillType::Magic, types::SkillType::Sword,
    types::SkillType::Axe,       types::SkillType::Club,  types::SkillType::Distance,
    types::SkillType::Shielding,
};

/// Spawns one text in the window's text style.
engine::Entity spawn_label(engine::Commands& commands, const assets::FontHandle& font,
                           std::string text);

/// Spawns the content tree for `state` and gives its root.
engine::Entity spawn_skills_content(engine::Commands& commands, const assets::GameUiAssets& ui,
                                    const state::SkillsState& state);

/// Update system: the open window's texts and bars follow `SkillsState`.
void update_skills_window(engine::World& world);

}  // namespace game_ui::skills::window
