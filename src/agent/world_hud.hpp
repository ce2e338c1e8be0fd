// The bars above creatures as world sprites: their fill size follows the
// ratio and the health fill's colour its band. Sizes are always finite.
#pragma once

namespace engine {
class World;
}

namespace agent::world_hud {

/// Sprite size (29 x ratio, 2) of every world bar fill whose ratio changed.
void resize_world_hud_fill(engine::World& world);
/// Sprite colour of every world health fill whose band changed.
void update_world_hud_bar_colors(engine::World& world);

}  // namespace agent::world_hud
