/*
 * Copies changed bar state into the sprites that draw it, one system for size and one for colour.
 */
#include "agent/world_hud.hpp"

#include <cmath>

#include <engine/ecs/world.hpp>
#include <engine/render/components.hpp>

#include "agent/components.hpp"
#include "agent/hud.hpp"

namespace agent::world_hud {

using components::HealthState;
using components::HudBar;

void resize_world_hud_fill(engine::World& world) {
  for (auto [bar, sprite] :
       world.query<const HudBar, engine::render::Sprite>(engine::Changed<HudBar>{})) {
    // NaN or infinity becomes an empty bar; 0.5 gives a width of 14.5. Finite ratios are not
    // clamped here.
    const float ratio = std::isfinite(bar.ratio) ? bar.ratio : 0.0F;
    sprite.edit().custom_size = engine::render::Vec2{hud::kFillLength * ratio, hud::kFillThickness};
  }
}

void update_world_hud_bar_colors(engine::World& world) {
  for (auto [state, sprite] : world.query<const HealthState, engine::render::Sprite>(
           engine::With<HudBar>{}, engine::Changed<HealthState>{})) {
    sprite.edit().color = hud::band_color(state.band);
  }
}

}  // namespace agent::world_hud
