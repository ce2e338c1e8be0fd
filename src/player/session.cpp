/*
 * Resets player control when the game state is left, where the plugin registers it among the
 * session cleanup systems. State that is needed in every session is overwritten with fresh values,
 * while state that belongs to one session is removed.
 */
#include "player/session.hpp"

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/window/plugin.hpp>

#include "player/components.hpp"
#include "player/hover_feedback.hpp"
#include "player/interaction/hover.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/mode.hpp"
#include "player/movement.hpp"
#include "player/pathfinding.hpp"
#include "player/target.hpp"

namespace player::session {

void cleanup_session(engine::World& world) {
  auto& commands = world.commands();
  for (auto [e] : world.query<engine::Entity>(engine::With<hover_feedback::HoverOutline>{}))
    commands.despawn(e);
  // These are replaced, not removed, because the plugin creates them only once, when it is built.
  commands.insert_resource(movement::MovementQueue{});
  commands.insert_resource(movement::PlayerElevation{});
  commands.insert_resource(interaction::hover::MouseHoverState{});
  commands.insert_resource(interaction::mode::InteractionMode{});
  commands.remove_resource<components::PlayerInventory>();
  commands.remove_resource<pathfinding::AutoWalkTarget>();
  commands.remove_resource<interaction::intent::PendingWalkAction>();
  commands.remove_resource<interaction::mode::ContainerNavTarget>();
  // Must exist afterwards too: change_combat_target does nothing without this resource. The
  // sequence number starts over along with the target.
  commands.insert_resource(target::CombatTarget{});
  // The cursor follows the mode only in the game: a session that ends during
  // a targeting would leave the crosshair over the character list.
  if (auto window = world.resource_mut<engine::PrimaryWindow>();
      window && window->cursor_icon != engine::SystemCursor::Default) {
    window.edit().cursor_icon = engine::SystemCursor::Default;
  }
}

}  // namespace player::session
