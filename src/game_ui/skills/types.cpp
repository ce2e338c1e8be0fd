/*
 * Gives each skill a fixed name; a value outside the enum, such as one cast from a raw byte,
 * matches no case and gives "Unknown".
 */
#include "game_ui/skills/types.hpp"

namespace game_ui::skills::types {

std::string_view skill_name(SkillType skill) {
  switch (skill) {
    case SkillType::Level: return "Level";
    case SkillType::Axe: return "Axe";
    case SkillType::Club: return "Club";
    case SkillType::Sword: return "Sword";
    case SkillType::Distance: return "Distance";
    case SkillType::Magic: return "Magic";
    case SkillType::Shielding: return "Shielding";
  }
  return "Unknown";
}

}  // namespace game_ui::skills::types
