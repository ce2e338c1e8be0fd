/*
 * Ends the bar's session in a fixed order: the last write comes first, while the bar, the bindings
 * and the character are still there to be read, and the reset follows.
 */
#include "game_ui/action_bar/state.hpp"

#include <engine/ecs/world.hpp>

#include "game_ui/action_bar/persistence.hpp"
#include "player/keyboard.hpp"

namespace game_ui::action_bar::state {

void cleanup_session(engine::World& world) {
  const auto* bar = world.resource<ActionBar>();
  auto keybinds = world.resource_mut<player::keyboard::Keybinds>();
  auto written = world.resource_mut<WrittenActionBar>();
  const auto* folder = world.resource<persistence::ActionBarFolder>();
  if (bar && keybinds && written && folder) {
    persistence::flush_action_bar(*bar, *keybinds, written.edit(), folder->path);
  }
  // The file takes its hotkeys from these bindings, so unbinding before the write would lose them.
  if (keybinds) keybinds.edit().unbind_all_slots();
  auto& commands = world.commands();
  commands.insert_resource(WrittenActionBar{});
  commands.insert_resource(ActionBar{});
  commands.insert_resource(VisibleSlots{});
}

}  // namespace game_ui::action_bar::state
