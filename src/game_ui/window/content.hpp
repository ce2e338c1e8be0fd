// Closing a window and replacing what it shows. Both find the window by id
// (the first window with it) and ignore an id that names no window. After a
// close the dock's other windows hold the indices 0 to n-1 again, in their
// old order; a replacement keeps the window's id, dock, place, size,
// minimised state and scroll position.
#pragma once

#include <engine/ecs/world.hpp>

#include "game_ui/window/events.hpp"

namespace game_ui::window {

/// Despawns the window with everything in it and renumbers its dock.
void on_close_window(engine::World& world, engine::On<CloseUIWindow>& close);

/// Gives the window a new title bar content and new content. A window that
/// lacks part of the frame built by `on_add_window` is logged and left as it is.
void on_replace_window_content(engine::World& world, engine::On<ReplaceUIWindowContent>& replace);

}  // namespace game_ui::window
