// Scrolling a window's content with the mouse wheel: the first scroll view
// under the pointer moves its scroller by 21 logical pixels per wheel line
// (or by the reported pixels), never before the start nor past the end of
// the content. Only the vertical offset ever changes. A dialog's list (the
// spells, the shop's goods) moves by 36 pixels a line and keeps the wheel to
// itself.
#pragma once

#include <engine/ecs/world.hpp>
#include <engine/ui/pointer.hpp>

namespace game_ui::window {

/// Logical pixels scrolled per wheel line.
inline constexpr float kScrollLine = 21.0f;

/// The new vertical scroll offset after moving `current` by `dy`, for
/// content that scrolls up to `max` (0 when it fits its view).
float scrolled_offset(float current, float dy, float max);

/// Update: applies this frame's wheel turns to the hovered scroll view.
void on_window_scroll(engine::World& world);

/// Logical pixels a dialog's list moves per wheel line.
inline constexpr float kListLine = 36.0f;

/// The new scroll offset of a dialog's list after a wheel turn of `amount`
/// (lines when `lines`, else pixels), for a list whose content overflows it
/// by `limit`.
float list_scrolled(float offset, float amount, bool lines, float limit);

/// Observer on a dialog's list: the wheel moves the list and stops at its
/// ends; it goes no further, so nothing behind the dialog scrolls.
void scroll_dialog_list(engine::World& world,
                        engine::On<engine::ui::Pointer<engine::ui::Scroll>>& on);

}  // namespace game_ui::window
