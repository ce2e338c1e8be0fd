/*
 * Turns the use of an action slot into a cast request, an item intent, a targeting mode or a
 * refusal notice. The handler finds the player's creature and the combat target, ends any running
 * targeting, then looks the slot up and branches on spell or item and on its aim. Requests leave
 * as triggered events, while targeting is written straight into the `InteractionMode` resource.
 */
#include "game_ui/action_bar/activation.hpp"

#include <optional>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>

#include "core/text.hpp"
#include "map/position.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"
#include "player/components.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/mode.hpp"
#include "player/spells.hpp"
#include "player/target.hpp"

namespace game_ui::action_bar::activation {

namespace {

using agent::components::AgentId;
using map::position::Position;
using player::interaction::intent::InteractionIntent;
using player::interaction::mode::InteractionMode;
using player::interaction::mode::ItemLocation;
using player::interaction::mode::TargetingKind;
using state::Aim;
using state::SlotAction;

struct Creature {
  AgentId id;
  Position position;
};

// Counts the matches so that a result comes back only for exactly one player entity; with none or
// several, the aim at oneself has no creature to act on.
std::optional<Creature> own_creature(engine::World& world) {
  std::optional<Creature> own;
  int count = 0;
  for (auto [player, position] : world.query<const player::components::Player, const Position>()) {
    own = Creature{player.id, position};
    ++count;
  }
  return count == 1 ? own : std::nullopt;
}

// Follows the target's id to its entity through the map and then to its position. A gap at any
// step gives no target, which the handler reports in the same way as having none selected.
std::optional<Creature> combat_target(engine::World& world) {
  const auto* target = world.resource<player::target::CombatTarget>();
  const auto* map = world.resource<map::storage::Map>();
  if (!target || !target->agent || !map) return std::nullopt;
  const auto it = map->agent_entities.find(*target->agent);
  // The map's entry is not proof that the entity still exists, so it is checked before its
  // position is read.
  if (it == map->agent_entities.end() || !world.alive(it->second)) return std::nullopt;
  const auto* position = world.get<Position>(it->second);
  if (!position) return std::nullopt;
  return Creature{*target->agent, *position};
}

void deny_no_target(engine::Commands& commands) {
  commands.trigger(network::events::ShowTextMessage{
      {"You have no target.", core::text::TextMessageType::ActionDenied}});
}

// Both kinds pass their id as a plain number; `kind` tells whether it is a spell or an item.
// Without the mode resource nothing happens.
void target(engine::World& world, TargetingKind kind, std::uint16_t id) {
  if (auto mode = world.resource_mut<InteractionMode>()) {
    mode.edit().value =
        InteractionMode::Targeting{kind, id, ItemLocation{ItemLocation::Unspecified{}}};
  }
}

// The item used on the top item of the creature's tile, or on the bare tile
// when the map knows no item there.
void use_on(engine::World& world, items::item::ItemId item, const Creature& creature) {
  // These defaults stand when there is no map or no item on the tile. An item without a config
  // still supplies its index, but leaves the id at its default.
  items::item::ItemId top{};
  std::size_t index = 0;
  if (const auto* map = world.resource<map::storage::Map>()) {
    if (auto peeked = map->peek_item(creature.position)) {
      if (peeked->first->config) top = peeked->first->config->id;
      index = peeked->second;
    }
  }
  world.commands().trigger(InteractionIntent{
      InteractionIntent::UseWith{item, top, creature.id, ItemLocation{ItemLocation::Unspecified{}},
                                 ItemLocation{ItemLocation::Tile{creature.position, index}}}});
}

}  // namespace

void on_action_slot_activated(engine::World& world, engine::On<state::ActionSlotActivated>& event) {
  const auto own = own_creature(world);
  const auto aimed = combat_target(world);
  // Must come before the slot's own action: the last branch of each kind starts a new targeting,
  // which this reset would otherwise undo. The test keeps the mode unedited when no targeting
  // runs.
  if (auto mode = world.resource_mut<InteractionMode>(); mode && mode->is_targeting()) {
    mode.edit().value = InteractionMode::Normal{};
  }
  const auto* bar = world.resource<state::ActionBar>();
  if (!bar) return;
  const auto found = bar->slots.find(event->slot);
  if (found == bar->slots.end()) return;
  // A copy, so the code below holds no reference into the bar's map.
  const SlotAction action = found->second;
  auto& commands = world.commands();

  if (const auto* spell = std::get_if<SlotAction::Spell>(&action.value)) {
    using core::spells::SpellTarget;
    const auto cast = [&](SpellTarget target) {
      commands.trigger(
          player::spells::CastSpellRequested{spell->id, std::move(target), std::nullopt});
    };
    // A spell without an aim is cast with an explicit "none" target, which is different from an
    // aim whose creature cannot be found.
    if (!spell->aim) {
      cast(SpellTarget{SpellTarget::None{}});
    } else if (*spell->aim == Aim::Yourself) {
      // Without a creature of one's own this does nothing and shows no notice, unlike a missing
      // combat target.
      if (own) cast(SpellTarget{SpellTarget::Agent{own->id}});
    } else if (*spell->aim == Aim::Target) {
      if (aimed) {
        cast(SpellTarget{SpellTarget::Agent{aimed->id}});
      } else {
        deny_no_target(commands);
      }
    } else {
      // The remaining aim casts nothing yet; it only records which spell the targeting is for.
      target(world, TargetingKind::Spell, spell->id);
    }
    return;
  }

  // The spell case has returned above, so the item alternative is the one held here; `std::get`
  // would throw on another.
  const auto& item = std::get<SlotAction::Item>(action.value);
  if (!item.aim) {
    commands.trigger(InteractionIntent{InteractionIntent::Use{
        item.item_id, ItemLocation{ItemLocation::Unspecified{}}, std::nullopt}});
  } else if (*item.aim == Aim::Yourself) {
    // An item aimed at oneself or at the target goes through `use_on`, so the request names both
    // the creature and the tile it stands on.
    if (own) use_on(world, item.item_id, *own);
  } else if (*item.aim == Aim::Target) {
    if (aimed) {
      use_on(world, item.item_id, *aimed);
    } else {
      deny_no_target(commands);
    }
  } else {
    target(world, TargetingKind::UseWith, item.item_id.value);
  }
}

}  // namespace game_ui::action_bar::activation
