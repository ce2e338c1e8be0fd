// The lost-connection dialog: when the game link ends during the game
// without a logout, the dialog freezes the session and its button ends it.
// A link that ends within the two seconds after a logout request ends the
// session at once, as a logout. A death or outdated-client dialog
// already open takes precedence.
#pragma once

#include <engine/ecs/world.hpp>

#include "game_ui/modal.hpp"
#include "network/events.hpp"

namespace game_ui::disconnect {

/// On the lost-connection dialog's root.
struct DisconnectedModal {};

/// Ends the session as a logout after a logout request, else opens the
/// lost-connection dialog; in the game only, and only once.
void on_connection_lost(engine::World& world, engine::On<network::events::ConnectionLost>& event);
/// The lost-connection dialog's button ends the session as a disconnection.
void on_dismiss(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

}  // namespace game_ui::disconnect
