// The menu of a slot, opened by a secondary click on its cell: assign a
// spell, pick an item, set the hotkey, or clear the slot. "Clear" is offered
// only when the slot holds an action or a key.
#pragma once

#include <cstdint>

#include <engine/ecs/observer.hpp>

#include "game_ui/action_bar/state.hpp"
#include "game_ui/context_menu.hpp"

namespace engine {
class World;
}

namespace game_ui::action_bar::menu {

/// On a context menu's root: the menu is a slot menu for `slot`.
struct SlotMenu {
  std::uint16_t slot = 0;
};

/// Opens the slot's menu at the clicked point.
void on_open_slot_menu(engine::World& world, engine::On<state::OpenSlotMenu>& event);

/// Runs the picked entry of a slot menu; picks of other menus are left alone.
void on_slot_menu_picked(engine::World& world, engine::On<context_menu::ContextMenuPicked>& event);

}  // namespace game_ui::action_bar::menu
