// Minimising and restoring a window. Minimising shrinks the window at one
// logical pixel per millisecond of frame time down to the 12-pixel title
// bar and hides the body at the end; restoring shows the body at once and
// sets the remembered height at the next Update. A window carries
// `UIWindowMinimized` while minimising, minimised or restoring.
#pragma once

#include <engine/ecs/world.hpp>

#include "game_ui/window/events.hpp"

namespace game_ui::window {

/// Height of a minimised window in logical pixels (target and minimum).
inline constexpr float kMinimizedHeight = 12.0f;

/// Toggles the window: a window with `UIWindowMinimized` is restored, any
/// other is minimised.
void on_minimize_window(engine::World& world, engine::On<MinimizeUIWindow>& minimize);

/// Update: moves each animated window's height towards its target; within
/// half a pixel it lands on the target and the animation ends.
void animate_minimize_window(engine::World& world);

}  // namespace game_ui::window
