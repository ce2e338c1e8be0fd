// The outdated-client dialog: a server message named game data that this
// client's configuration files lack. It can open in any state, once, and
// its button ends the program with success; the session is not frozen.
#pragma once

#include <engine/ecs/world.hpp>

#include "game_ui/modal.hpp"
#include "network/events.hpp"

namespace game_ui::outdated {

/// On the outdated-client dialog's root.
struct ClientOutdatedModal {};

/// Opens the outdated-client dialog unless it is open already.
void on_client_outdated(engine::World& world, engine::On<network::events::ClientOutdated>& event);
/// The outdated-client dialog's button asks the program to exit with status 0.
void on_dismiss(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

}  // namespace game_ui::outdated
