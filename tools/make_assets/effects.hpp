// The demo effects (short animations on a tile, one picture per phase) and
// missiles (a 3 x 3 direction pattern: the middle column and row point
// straight, the corners diagonally; the centre cell is a plain ball).
#pragma once

#include <vector>

#include "tools/make_assets/sheet.hpp"

namespace make_assets {

std::vector<SpriteDescription> effect_sprites(SheetBuilder& sheet);
std::vector<SpriteDescription> missile_sprites(SheetBuilder& sheet);

}  // namespace make_assets
