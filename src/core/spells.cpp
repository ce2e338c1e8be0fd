/*
 * Works out how much of a cooldown is left at a given moment, swaps in the spell book when a list
 * event arrives, and builds the debug strings that the header's fmt formatters print.
 */
#include "core/spells.hpp"

#include <engine/ecs/world.hpp>

#include "network/events.hpp"

namespace core::spells {

namespace {

// Whole seconds and the nanoseconds beyond them are converted apart, so the
// fraction keeps its precision however long the duration.
float seconds_f32(std::chrono::nanoseconds d) {
  // The cast truncates, so 2.5 s splits into 2 whole seconds and 500,000,000 ns, giving 2.0 + 0.5.
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(d);
  return static_cast<float>(whole.count()) +
         static_cast<float>((d - whole).count()) / 1'000'000'000.0F;
}

}  // namespace

std::optional<Cooldown::State> Cooldown::state(std::chrono::nanoseconds now) const {
  const auto end = start + duration;
  if (now >= end) return std::nullopt;
  const auto remaining = end - now;
  // With start 10 s, duration 4 s and now 11 s, 3 s remain and progress is 1 - 3/4 = 0.25.
  return State{remaining, 1.0F - seconds_f32(remaining) / seconds_f32(duration)};
}

void on_spell_list(engine::World& world, engine::On<network::events::SpellListReceived>& event) {
  world.insert_resource(SpellBook{event->spells});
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
  // The visitor needs an overload for each alternative, so a new target kind does not compile
  // until it is given a form here.
  return std::visit(Visitor{}, target.value);
}

std::string debug_form(const SpellInfo& info) {
  return fmt::format(
      "SpellInfo {{ id: {}, name: {:?}, words: {:?}, level: {}, icon: {}, aimable: {}, group: {} "
      "}}",
      info.id, info.name, info.words, info.level, info.icon, info.aimable, info.group);
}

}  // namespace core::spells
