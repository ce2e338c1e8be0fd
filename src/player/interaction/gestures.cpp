/*
 * Turns clicks on the in-game screen into events and mode changes. `attach_observers` hangs the
 * handlers on the screen's root; a press on the game view first moves the hover state to the
 * pressed point, and a click then builds a `Gesture` from that state and the node it began on.
 * `InteractionMode` decides next: a started drag swallows the click, a targeting consumes it, and
 * otherwise the button and modifier keys pick the action. Walks, looks, the menu and targeting
 * results leave as triggers on `world.commands()`, while the combat target is changed through a
 * call on the world.
 */
#include "player/interaction/gestures.hpp"

#include <algorithm>

#include <engine/ecs/world.hpp>
#include <engine/input/input_state.hpp>

#include "agent/components.hpp"
#include "map/storage.hpp"
#include "player/components.hpp"
#include "player/interaction/gesture_input.hpp"
#include "player/interaction/hover.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/thing_menu_events.hpp"
#include "player/interaction/use_kind.hpp"
#include "player/spells.hpp"
#include "player/target.hpp"

namespace player::interaction::gestures {

namespace {

using engine::ui::PointerButton;
using hover::CursorTarget;
using hover::MouseHoverState;
using intent::InteractionIntent;
using mode::InteractionMode;

using Click = engine::ui::Pointer<engine::ui::Click>;

// None unless the world has a single `Player`; the callers then treat no creature as the player's
// own.
std::optional<agent::components::AgentId> own_agent(engine::World& world) {
  const auto own = world.single<const components::Player>();
  if (!own) return std::nullopt;
  return own->id;
}

// The creature named by the hover state, as the thing menu shows it.
std::optional<thing_menu::ThingAgent> hovered_agent(engine::World& world,
                                                    const MouseHoverState& hover,
                                                    const map::storage::Map& map) {
  if (!hover.agent) return std::nullopt;
  // The hover state holds an id, so the map's index must give the entity before the component can
  // be read. An id missing from the index, or an entity without `Agent`, leaves the menu without a
  // creature.
  const auto found = map.agent_entities.find(*hover.agent);
  if (found == map.agent_entities.end()) return std::nullopt;
  const auto* agent = world.get<agent::components::Agent>(found->second);
  if (!agent) return std::nullopt;
  const auto own = own_agent(world);
  return thing_menu::ThingAgent{agent->name, agent->id, own && *own == agent->id, agent->kind};
}

std::optional<use_kind::UseKind> use_kind_of(const CursorTarget& target) {
  if (!target.item || !target.item->config) return std::nullopt;
  return use_kind::use_kind_of(*target.item->config);
}

// A missing item or config gives a default `ItemId`, so an event can still be sent for the place
// itself.
items::item::ItemId item_id_of(const CursorTarget& target) {
  return target.item && target.item->config ? target.item->config->id : items::item::ItemId{};
}

// A click that completes or cancels a targeting; any click ends it, one on
// the interface (no gesture) without acting.
void click_while_targeting(engine::World& world, const InteractionMode::Targeting targeting,
                           std::optional<PointerButton> button, const std::optional<Gesture>& on) {
  // Reset before acting, so each exit below ends the targeting, a wrong button included. The
  // caller's pointer leads into the value overwritten here, which is why `targeting` is taken as a
  // copy.
  world.res_mut<InteractionMode>().edit().value = InteractionMode::Normal{};
  if (button != PointerButton::Primary || !on) return;
  const Gesture& g = *on;
  auto& commands = world.commands();
  switch (targeting.kind) {
    case mode::TargetingKind::UseWith:
      if (const auto target = g.target(true)) {
        commands.trigger(InteractionIntent{
            InteractionIntent::UseWith{items::item::ItemId{targeting.id}, item_id_of(*target),
                                       g.under.agent, targeting.source, target->location}});
      }
      return;
    case mode::TargetingKind::Spell:
      // A spell needs a tile: a click on a container or equipment slot ends the targeting without
      // a cast.
      if (g.under.tile_position) {
        commands.trigger(spells::CastSpellRequested{
            targeting.id,
            core::spells::SpellTarget{core::spells::SpellTarget::Position{*g.under.tile_position}},
            std::nullopt});
      }
      return;
    case mode::TargetingKind::PickObject:
      if (const auto target = g.target(false); target && target->item) {
        commands.trigger(mode::ObjectPicked{*target->item, targeting.id});
      }
      return;
  }
}

void primary_click(engine::World& world, const Gesture& g, engine::Modifiers keys) {
  auto& commands = world.commands();
  // Shift is tested first, so Shift with Ctrl still looks. Without a target the click ends here
  // and does not fall back to a walk.
  if (keys.shift) {
    if (const auto target = g.target(false))
      commands.trigger(InteractionIntent{InteractionIntent::Look{target->location}});
    return;
  }
  if (keys.ctrl || keys.alt) return;
  if (g.under.tile_position)
    commands.trigger(InteractionIntent{InteractionIntent::Walk{*g.under.tile_position}});
}

void secondary_click(engine::World& world, const Gesture& g, engine::Modifiers keys) {
  if (keys.ctrl) {
    const auto target = g.target(false);
    // A tile without items opens no menu even if a creature stands on it, and neither does an
    // empty slot.
    if (!target) return;
    world.commands().trigger(thing_menu::OpenThingMenu{
        target->window, hovered_agent(world, g.under, g.map), target->location, item_id_of(*target),
        use_kind_of(*target), g.under.screen_position});
    return;
  }
  if (g.under.tile_position) {
    // The last creature of the tile that is not the player himself.
    const auto own = own_agent(world);
    const auto agents = g.map.agents_on(*g.under.tile_position);
    // `g.under.agent` will not do here, since it is the tile's last creature and may be the
    // player. With ids 7 and 9 on the tile and 9 the player's own, the reverse search skips 9 and
    // finds 7.
    const auto other = std::find_if(agents.rbegin(), agents.rend(),
                                    [&](const auto& id) { return !own || id != *own; });
    if (other != agents.rend()) {
      const auto current = world.res<target::CombatTarget>().agent;
      const agent::components::AgentId chosen = *other;
      // Choosing the current target again clears it, so a second click on the same creature stops
      // the attack.
      target::change_combat_target(world, current == chosen ? std::nullopt : std::optional{chosen});
      return;
    }
  }
  // Reached from a slot, or from a tile with no creature but the player; a creature to attack
  // takes precedence over an item to use.
  const auto target = g.target(false);
  if (!target) return;
  const auto kind = use_kind_of(*target);
  if (!kind) return;
  intent::start_use(*kind, target->location, item_id_of(*target), target->window, world.commands(),
                    world.res_mut<InteractionMode>().edit());
}

}  // namespace

void attach_observers(engine::World& world, engine::On<engine::OnAdd<game_ui::MainUI>>& event) {
  const engine::Entity root = event.target();
  world.observe<engine::ui::Pointer<engine::ui::Press>>(root, on_press);
  world.observe<engine::ui::Pointer<engine::ui::DragStart>>(root, on_drag_start);
  world.observe<engine::ui::Pointer<engine::ui::Drag>>(root, on_drag);
  world.observe<engine::ui::Pointer<engine::ui::DragEnd>>(root, on_drag_end);
  world.observe<engine::ui::Pointer<engine::ui::DragCancel>>(root, on_drag_cancel);
  world.observe<Click>(root, on_click);
}

void on_press(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Press>>& event) {
  // The observer sits on the root, so the node pressed is the original target; the event's own
  // target would not tell the game view from a window.
  if (hover::on_game_view(world, event.original_target()))
    hover::hover_press(world, {event->position.x, event->position.y});
}

void on_click(engine::World& world, engine::On<Click>& event) {
  const auto* mode = world.resource<InteractionMode>();
  if (!mode) return;
  // This test needs the mode still at `Dragging`, so the click must arrive before `on_drag_end`
  // resets it. A drag below the threshold has `started` false and still counts as a click.
  if (const auto* drag = std::get_if<InteractionMode::Dragging>(&mode->value);
      drag && drag->started)
    return;  // the release of a drag
  // The click's node is the one pressed and released.
  const auto g = Gesture::began_on(world, event.original_target());
  // Tested before `g`, so that a click on the interface also ends a targeting.
  if (const auto* targeting = std::get_if<InteractionMode::Targeting>(&mode->value)) {
    click_while_targeting(world, *targeting, event->button, g);
    return;
  }
  if (!g) return;
  // The keys held as the button went up, though the frame may have seen
  // them go up since.
  if (event->button == PointerButton::Primary) {
    primary_click(world, *g, event->modifiers);
  } else if (event->button == PointerButton::Secondary) {
    secondary_click(world, *g, event->modifiers);
  }
}

}  // namespace player::interaction::gestures
