/*
 * Builds the context menu of a clicked thing and carries out the entry picked from it.
 * `on_open_thing_menu` spawns the menu and attaches a `ThingMenu` snapshot to its root entity.
 * When a pick arrives, `on_thing_menu_picked` finds that snapshot through the menu entity and uses
 * the picked value as an index into its actions. The work itself is handed on: looks and uses
 * become intents, attacks go to the combat target, messages to the network and names to the
 * clipboard handler.
 */
#include "player/interaction/thing_menu.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/window/clipboard.hpp>

#include "game_ui/assets.hpp"
#include "logging.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "player/interaction/intent.hpp"
#include "player/target.hpp"

namespace player::interaction::thing_menu {

namespace {

constexpr std::string_view kTarget = "player::interaction::thing_menu";

using agent::components::AgentId;
using agent::components::AgentKind;
using game_ui::context_menu::ContextMenuEntry;
using intent::InteractionIntent;
using mode::InteractionMode;
using use_kind::UseKind;

std::string use_label(UseKind kind) {
  switch (kind) {
    case UseKind::UseWith: return "Use with ...";
    case UseKind::Open: return "Open";
    case UseKind::Use: return "Use";
  }
  return "Use";
}

// The entries and, at the same positions, their actions.
struct Entries {
  std::vector<ContextMenuEntry> entries;
  std::vector<std::optional<ThingAction>> actions;

  // Both vectors must grow together here and in `separate`, since a pick's value indexes `actions`
  // by the entry's position. An entry added to one alone would shift every later action.
  void add(std::string label, ThingAction action) {
    entries.push_back({std::move(label), true, false});
    actions.emplace_back(std::move(action));
  }
  void separate() {
    entries.push_back({"", false, true});
    actions.emplace_back(std::nullopt);
  }
};

// For another player who is not the target, on a usable thing, the order is Look 0, use 1,
// separator 2, Attack 3, Message 4, separator 5, Copy Name 6; a pick of 4 therefore finds the
// message action.
Entries entries_for(const OpenThingMenu& event, std::optional<AgentId> target) {
  Entries out;
  out.add("Look", {ThingAction::Look{}});
  if (event.use_kind) out.add(use_label(*event.use_kind), {ThingAction::Use{*event.use_kind}});
  if (!event.agent) return out;
  const ThingAgent& agent = *event.agent;
  out.separate();
  bool fight_or_talk = false;
  // An empty target equals no id, so without a current target this branch is never taken.
  if (target == agent.id) {
    out.add("Stop Attack", {ThingAction::StopAttack{agent.id}});
    fight_or_talk = true;
  } else if (!agent.is_self && agent.kind != AgentKind::Npc) {
    out.add("Attack", {ThingAction::Attack{agent.id}});
    fight_or_talk = true;
  }
  if (!agent.is_self && agent.kind == AgentKind::Player) {
    out.add(fmt::format("Message to {}", agent.name), {ThingAction::Message{agent.name}});
    fight_or_talk = true;
  }
  // Without this test, an untargeted NPC or the player's own character would get two separators in
  // a row, as neither has an entry in the middle group.
  if (fight_or_talk) out.separate();
  out.add("Copy Name", {ThingAction::CopyName{agent.name}});
  return out;
}

}  // namespace

void on_open_thing_menu(engine::World& world, engine::On<OpenThingMenu>& event) {
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  if (!ui) return;
  // A missing `CombatTarget` resource is treated like having no target, so the menu still opens.
  const auto* target = world.resource<target::CombatTarget>();
  Entries built = entries_for(event.event(), target ? target->agent : std::nullopt);
  auto& commands = world.commands();
  // Only `entries` is moved out here; `actions` stays in `built` until it is moved into the
  // `ThingMenu` below.
  const auto root = game_ui::context_menu::ContextMenu{std::move(built.entries)}.spawn(
      commands, *ui, event->position.x, event->position.y);
  commands.insert(root, ThingMenu{event->window, event->agent, event->location, event->item_id,
                                  event->use_kind, std::move(built.actions)});
}

void on_thing_menu_picked(engine::World& world,
                          engine::On<game_ui::context_menu::ContextMenuPicked>& event) {
  const auto* menu = world.get<ThingMenu>(event->menu);
  // Three picks are ignored: one from a menu without a `ThingMenu`, one past the last action, and
  // one on a separator, whose action is empty. The order matters, as each test relies on the one
  // before it.
  if (!menu || event->value >= menu->actions.size() || !menu->actions[event->value]) return;
  // Copied out: what follows may change the world the menu lives in.
  const ThingAction action = *menu->actions[event->value];
  const auto location = menu->location;
  const auto item_id = menu->item_id;
  const auto window = menu->window;
  auto& commands = world.commands();

  std::visit(
      [&]<class A>(const A& picked) {
        if constexpr (std::is_same_v<A, ThingAction::Look>) {
          commands.trigger(InteractionIntent{InteractionIntent::Look{location}});
        } else if constexpr (std::is_same_v<A, ThingAction::Use>) {
          auto mode = world.resource_mut<InteractionMode>();
          // Leaves only the visitor; without the mode resource no use of any kind is started.
          if (!mode) return;
          // Only a use-with changes the mode; the other uses are sent.
          auto& writable = picked.kind == UseKind::UseWith ? mode.edit() : mode.bypass();
          intent::start_use(picked.kind, location, item_id, window, commands, writable);
        } else if constexpr (std::is_same_v<A, ThingAction::Attack>) {
          target::change_combat_target(world, picked.agent);
        } else if constexpr (std::is_same_v<A, ThingAction::StopAttack>) {
          // The target may have changed since the menu opened; only this
          // creature's attack is stopped.
          const auto* current = world.resource<target::CombatTarget>();
          if (current && current->agent == picked.agent)
            target::change_combat_target(world, std::nullopt);
        } else if constexpr (std::is_same_v<A, ThingAction::Message>) {
          commands.trigger(
              network::systems::SendMessage{network::messages::client::OpenPmChat{picked.name}});
        } else {
          // Reached by `CopyName` alone, the one alternative not tested above. A new action type
          // with a `name` would also land here unless it gets its own branch.
          commands.trigger(CopyToClipboard{picked.name});
        }
      },
      action.value);
}

void close_thing_menu_when_its_agent_leaves(engine::World& world,
                                            engine::On<network::events::RemoveAgent>& event) {
  for (auto [menu, thing] : world.query<engine::Entity, const ThingMenu>()) {
    // A menu opened on a thing without a creature has no agent and stays open. The despawn goes
    // through the command queue, so the query is not changed while it is being walked.
    if (thing.agent && thing.agent->id == event->agent_id) world.commands().despawn(menu);
  }
}

void on_copy_to_clipboard(engine::World& world, engine::On<CopyToClipboard>& event) {
  auto clipboard = world.resource_mut<engine::Clipboard>();
  if (!clipboard) {
    logging::logger(kTarget)->warn("could not copy to the clipboard: {}", "there is no clipboard");
    return;
  }
  // The text is tried once; on failure the error is logged and nothing is reported back to whoever
  // triggered the copy.
  if (auto copied = clipboard.bypass().set_text(event->text); !copied)
    logging::logger(kTarget)->warn("could not copy to the clipboard: {}", copied.error());
}

}  // namespace player::interaction::thing_menu
