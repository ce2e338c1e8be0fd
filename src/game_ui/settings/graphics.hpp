// The one option this subsystem applies itself: vertical sync of the primary
// window. The window is written only when its present mode differs, so an
// unchanged window is never marked changed.
#pragma once

#include <engine/ecs/world.hpp>
#include <engine/window/window.hpp>

namespace game_ui::settings::graphics {

/// The present mode the `vsync` option asks for.
engine::PresentMode present_mode_for(bool vsync);

/// Update system: sets the primary window's present mode from `Settings`.
void apply_present_mode(engine::World& world);

}  // namespace game_ui::settings::graphics
