/*
 * Carries the `vsync` setting over to the primary window's present mode.
 */
#include "game_ui/settings/graphics.hpp"

#include <engine/window/plugin.hpp>

#include "game_ui/settings/state.hpp"

namespace game_ui::settings::graphics {

engine::PresentMode present_mode_for(bool vsync) {
  return vsync ? engine::PresentMode::AutoVsync : engine::PresentMode::AutoNoVsync;
}

// Without a primary window it does nothing, and it edits the window only when the mode differs.
void apply_present_mode(engine::World& world) {
  auto window = world.resource_mut<engine::PrimaryWindow>();
  if (!window) return;
  const auto wanted = present_mode_for(world.res<state::Settings>().vsync);
  if (window.get().present_mode != wanted) window.edit().present_mode = wanted;
}

}  // namespace game_ui::settings::graphics
