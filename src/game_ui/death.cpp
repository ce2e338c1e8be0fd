/*
 * Shows the player's death as a modal dialog and turns its button into the end of the session. The
 * marker put on the dialog's root links the two observers: the first uses it to avoid a second
 * dialog, the second to recognise its own.
 */
#include "game_ui/death.hpp"

#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>

#include "core/game_state.hpp"
#include "core/session.hpp"
#include "game_ui/session.hpp"

namespace game_ui::death {

void on_player_died(engine::World& world, engine::On<network::events::PlayerDied>&) {
  if (engine::current_state<core::GameState>(world) != core::GameState::InGame) return;
  if (world.query<engine::Entity>(engine::With<DeathModal>{}).count() > 0) return;
  engine::Commands& commands = world.commands();
  const engine::Entity root = modal::ModalDialog::message(
      "You're dead",
      "Alas! Brave adventurer, you have met a sad fate. But do not despair, for the gods will "
      "bring you back "
      "into this world in exchange for a small sacrifice. \nSimply click on Ok to resume your "
      "journeys!",
      commands, world.res<assets::GameUiAssets>(), world.res_mut<modal::ModalOrder>().edit());
  // The generic dialog knows nothing of deaths; without this marker its button press would be
  // ignored below.
  commands.insert(root, DeathModal{});
  session::freeze_session(world);
}

void on_dismiss(engine::World& world, engine::On<modal::DialogButtonPressed>& event) {
  // Button presses of other dialogs arrive here too, and the root may already be gone, so it is
  // checked for life before its marker is read.
  if (!world.alive(event->root) || !world.has<DeathModal>(event->root)) return;
  world.commands().trigger(core::session::EndGameSession{core::session::SessionEndReason::Died});
}

}  // namespace game_ui::death
