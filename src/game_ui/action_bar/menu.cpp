/*
 * Builds the context menu of a slot and carries out the picked entry. The SlotMenu put on the
 * menu's root links the two handlers: it carries the slot from opening to picking. The spell and
 * hotkey entries trigger events for their dialogs, the item entry switches the interaction mode,
 * and Clear changes the bar and the key bindings directly.
 */
#include "game_ui/action_bar/menu.hpp"

#include <vector>

#include <engine/ecs/world.hpp>

#include "game_ui/assets.hpp"
#include "player/interaction/mode.hpp"
#include "player/keyboard.hpp"

namespace game_ui::action_bar::menu {

namespace {

using player::interaction::mode::InteractionMode;
using player::interaction::mode::ItemLocation;
using player::interaction::mode::TargetingKind;

bool slot_has_key(const player::keyboard::Keybinds* keybinds, std::uint16_t slot) {
  if (!keybinds) return false;
  for (const auto& [hotkey, action] : keybinds->bindings()) {
    const auto* bound = std::get_if<player::keyboard::PlayerAction::ActionSlot>(&action.value);
    if (bound && bound->slot == slot) return true;
  }
  return false;
}

}  // namespace

void on_open_slot_menu(engine::World& world, engine::On<state::OpenSlotMenu>& event) {
  const auto* ui = world.resource<assets::GameUiAssets>();
  if (!ui) return;
  // A key without an action is enough to offer Clear, since clearing removes both.
  const auto* bar = world.resource<state::ActionBar>();
  const bool filled = (bar && bar->slots.contains(event->slot)) ||
                      slot_has_key(world.resource<player::keyboard::Keybinds>(), event->slot);
  // The order must match on_slot_menu_picked, which takes these entries as values 0 to 3.
  context_menu::ContextMenu menu{{
      {"Assign Spell"},
      {"Assign Item"},
      {"Assign Hotkey"},
      {"Clear", filled},
  }};
  auto& commands = world.commands();
  const auto root = std::move(menu).spawn(commands, *ui, event->x, event->y);
  commands.insert(root, SlotMenu{event->slot});
}

void on_slot_menu_picked(engine::World& world, engine::On<context_menu::ContextMenuPicked>& event) {
  const auto* menu = world.get<SlotMenu>(event->menu);
  if (!menu) return;
  const auto slot = menu->slot;
  auto& commands = world.commands();
  switch (event->value) {
    case 0: commands.trigger(state::OpenAssignSpellDialog{slot}); break;
    case 1:
      if (auto mode = world.resource_mut<InteractionMode>()) {
        // Nothing is assigned yet; the slot travels in the targeting mode while the player picks
        // an object.
        mode.edit().value = InteractionMode::Targeting{TargetingKind::PickObject, slot,
                                                       ItemLocation{ItemLocation::Unspecified{}}};
      }
      break;
    case 2: commands.trigger(state::OpenHotkeyDialog{slot}); break;
    case 3:
      // Action and key live in separate resources; if one is absent, the other is still cleared.
      if (auto bar = world.resource_mut<state::ActionBar>()) bar.edit().slots.erase(slot);
      if (auto keybinds = world.resource_mut<player::keyboard::Keybinds>())
        keybinds.edit().unbind_slot(slot);
      break;
    default: break;
  }
}

}  // namespace game_ui::action_bar::menu
