/*
 * Decides what a lost connection means to the player: nothing new while a dialog that already
 * explains it is open, a silent end of the session after a requested logout, and otherwise a
 * dialog over a frozen session. Dismissing that dialog ends the session with its own reason.
 */
#include "game_ui/disconnect.hpp"

#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>

#include "core/game_state.hpp"
#include "core/session.hpp"
#include "game_ui/death.hpp"
#include "game_ui/outdated.hpp"
#include "game_ui/session.hpp"
#include "network/systems.hpp"

namespace game_ui::disconnect {

using core::session::EndGameSession;
using core::session::SessionEndReason;

void on_connection_lost(engine::World& world, engine::On<network::events::ConnectionLost>&) {
  if (world.query<engine::Entity>(engine::With<DisconnectedModal>{}).count() > 0 ||
      world.query<engine::Entity>(engine::With<death::DeathModal>{}).count() > 0 ||
      // A client that is told it is outdated loses its link as a result;
      // the player gets that one dialog, whose button ends the program.
      world.query<engine::Entity>(engine::With<outdated::ClientOutdatedModal>{}).count() > 0 ||
      engine::current_state<core::GameState>(world) != core::GameState::InGame) {
    return;
  }
  engine::Commands& commands = world.commands();
  // After a logout request the loss is expected, so the session ends at once, with no dialog and
  // no freeze.
  if (world.has_resource<network::systems::LogoutRequested>()) {
    commands.trigger(EndGameSession{SessionEndReason::Logout});
    return;
  }
  const engine::Entity root = modal::ModalDialog::message(
      "Connection Lost", "You have been disconnected from the game server.", commands,
      world.res<assets::GameUiAssets>(), world.res_mut<modal::ModalOrder>().edit());
  commands.insert(root, DisconnectedModal{});
  session::freeze_session(world);
}

void on_dismiss(engine::World& world, engine::On<modal::DialogButtonPressed>& event) {
  // Only the dialog marked above counts; a press in another dialog, or on a root that no longer
  // exists, must not end the session as a disconnection.
  if (!world.alive(event->root) || !world.has<DisconnectedModal>(event->root)) return;
  world.commands().trigger(EndGameSession{SessionEndReason::Disconnected});
}

}  // namespace game_ui::disconnect
