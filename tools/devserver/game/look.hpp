// What the player sees when he looks at something: the creature standing on
// a tile (the topmost of a stack), else the topmost thing lying there (the
// grass fringes count as the ground beneath them), or the item in one of his
// containers or equipment slots, each named as the game names it.
#pragma once

#include <string>

#include "tools/devserver/game/backpack.hpp"
#include "tools/devserver/game/play.hpp"
#include "tools/devserver/game/world.hpp"

namespace devserver::game::look {

/// The line a look at `place` shows ("You see a wolf.").
std::string at(protocol::Position place, const play::Scene& scene, const world::TileSource& tiles,
               const backpack::Backpack& pack);

}  // namespace devserver::game::look
