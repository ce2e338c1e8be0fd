// Scrolling a window's content with the mouse wheel: the first scroll view
// under the pointer moves its scroller by 21 logical pixels per wheel line
// (or by the reported pixels), never before the start nor past the end of
// the content. Only the vertical offset ever changes.
#pragma once

#include <engine/ecs/world.hpp>

namespace game_ui::window {

/// Logical pixels scrolled per wheel line.
inline constexpr float kScrollLine = 21.0f;

/// The new vertical scroll offset after moving `current` by `dy`, for
/// content that scrolls up to `max` (0 when it fits its view).
float scrolled_offset(float current, float dy, float max);

/// Update: applies this frame's wheel turns to the hovered scroll view.
void on_window_scroll(engine::World& world);

}  // namespace game_ui::window
