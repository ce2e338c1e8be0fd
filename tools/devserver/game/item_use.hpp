// What the game server makes of the demo's things to use: bread is eaten by
// itself, and a rune is used on a creature or a tile in the player's view,
// the fire rune throwing a fire ball there and the healing rune letting it
// glow. Where the item was taken from is not checked: the action bar uses
// items without naming a place.
#pragma once

#include "tools/devserver/game/play.hpp"
#include "tools/devserver/protocol/client_messages.hpp"

namespace devserver::game {

struct Output;

namespace item_use {

/// Answers a use, or a use with a target, of bread or a rune; false for any
/// other request or item.
bool answer(const protocol::ClientMessage& request, const play::Scene& scene, Output& out);

}  // namespace item_use
}  // namespace devserver::game
