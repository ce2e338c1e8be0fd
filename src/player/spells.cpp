/*
 * Passes cast requests on to the network and records cooldowns once a cast is confirmed. The two
 * observers share no state of their own; the second writes to the cooldown resource and reads the
 * spell book to learn the group.
 */
#include "player/spells.hpp"

#include <algorithm>
#include <chrono>

#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>

#include "logging.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"

namespace player::spells {

namespace {

constexpr std::string_view kTarget = "player::spells";

}  // namespace

void on_cast_spell_requested(engine::World& world, engine::On<CastSpellRequested>& event) {
  world.commands().trigger(network::systems::SendMessage{
      network::messages::client::CastSpell{event->spell_id, event->target, event->param}});
}

void on_spell_cast(engine::World& world, engine::On<network::events::SpellCast>& event) {
  using core::spells::Cooldown;
  const auto* time = world.resource<engine::Time>();
  // One reading serves both cooldowns, so they start at the same instant; without a clock it is
  // zero.
  const std::chrono::nanoseconds now = time ? time->real_elapsed() : std::chrono::nanoseconds{0};
  auto cooldowns = world.resource_mut<core::spells::SpellCooldowns>();
  if (!cooldowns) return;
  // A duration of 0 leaves an earlier entry as it is, while any other replaces it.
  if (event->spell_cooldown_ms != 0) {
    cooldowns.edit().spells.insert_or_assign(
        event->spell_id, Cooldown{now, std::chrono::milliseconds{event->spell_cooldown_ms}});
  }
  const auto* book = world.resource<core::spells::SpellBook>();
  const core::spells::SpellInfo* spell = nullptr;
  if (book && book->spells) {
    const auto it = std::ranges::find(*book->spells, event->spell_id, &core::spells::SpellInfo::id);
    if (it != book->spells->end()) spell = &*it;
  }
  // The group is known only from the book, so an unknown spell ends here, with its own cooldown
  // already recorded above.
  if (!spell) {
    logging::logger(kTarget)->warn(
        "cast accepted for spell {}, which is not in the spell book; its group cooldown is not "
        "shown",
        event->spell_id);
    return;
  }
  if (event->group_cooldown_ms != 0) {
    cooldowns.edit().group(spell->group) =
        Cooldown{now, std::chrono::milliseconds{event->group_cooldown_ms}};
  }
}

}  // namespace player::spells
