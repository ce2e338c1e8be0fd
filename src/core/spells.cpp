#include "core/spells.hpp"

namespace core::spells {

std::string_view group_name(SpellGroup group) {
  switch (group) {
    case SpellGroup::Attack: return "Attack";
    case SpellGroup::Healing: return "Healing";
    case SpellGroup::Support: return "Support";
  }
  return "Unknown";
}

std::string debug_form(const SpellTarget& target) {
  struct Visitor {
    std::string operator()(const SpellTarget::None&) const { return "None"; }
    std::string operator()(const SpellTarget::Agent& a) const {
      return fmt::format("Agent({})", a.agent_id);
    }
    std::string operator()(const SpellTarget::Position& p) const {
      return fmt::format("Position({})", map::position::debug_form(p.position));
    }
  };
  return std::visit(Visitor{}, target.value);
}

std::string debug_form(const SpellInfo& info) {
  return fmt::format(
      "SpellInfo {{ id: {}, name: {:?}, words: {:?}, level: {}, icon: {}, aimable: {}, group: {} }}",
      info.id, info.name, info.words, info.level, info.icon, info.aimable, info.group);
}

}  // namespace core::spells
