/*
 * Opens a one-button notice when `ClientOutdated` arrives and marks its root with
 * `ClientOutdatedModal`; that marker both stops a second notice and lets `on_dismiss` recognise
 * its own dialog.
 */
#include "game_ui/outdated.hpp"

#include <engine/app/exit.hpp>
#include <engine/ecs/message.hpp>
#include <engine/ecs/query.hpp>

namespace game_ui::outdated {

void on_client_outdated(engine::World& world, engine::On<network::events::ClientOutdated>&) {
  if (world.query<engine::Entity>(engine::With<ClientOutdatedModal>{}).count() > 0) return;
  engine::Commands& commands = world.commands();
  const engine::Entity root = modal::ModalDialog::message(
      "Client Outdated", "Your client is outdated. Please update to the newest version.", commands,
      world.res<assets::GameUiAssets>(), world.res_mut<modal::ModalOrder>().edit());
  commands.insert(root, ClientOutdatedModal{});
}

// Every dialog's button press arrives here, so presses from roots without the marker are ignored.
// The alive check comes first because the root may already be despawned.
void on_dismiss(engine::World& world, engine::On<modal::DialogButtonPressed>& event) {
  if (!world.alive(event->root) || !world.has<ClientOutdatedModal>(event->root)) return;
  if (auto exits = world.resource_mut<engine::Messages<engine::AppExit>>())
    exits.bypass().send(engine::AppExit{0});
}

}  // namespace game_ui::outdated
