// The triggered events of the window toolkit. Each has exactly one observer,
// registered by `UIWindowPlugin`. Events that name a window do so by
// `WindowId`; their observers act on the first window with that id and
// ignore an id that names no window.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <engine/ecs/entity.hpp>

#include "game_ui/window/ids.hpp"

namespace game_ui::window {

/// Builds a window around `content` in the first dock with room for it.
struct AddUIWindow {
  std::string title;
  /// Extra title-bar buttons, left to right, spawned and styled by the caller.
  std::vector<engine::Entity> buttons;
  engine::Entity content{};
  /// Height of the content in logical pixels.
  std::size_t height = 0;
};

/// Gives window `window` a new title, new extra buttons and new content,
/// keeping its id, dock, place, size and minimised state.
struct ReplaceUIWindowContent {
  std::string title;
  std::vector<engine::Entity> buttons;
  engine::Entity content{};
  WindowId window{};
};

/// Closes the window and everything in it.
struct CloseUIWindow {
  WindowId window{};
};

/// Minimises the window, or restores it when it is minimised or minimising.
struct MinimizeUIWindow {
  WindowId window{};
};

/// Accepts the preview order of the dock's drag and rebuilds the dock.
struct CommitOrder {
  DockId dock{};
};

/// Drops every preview order and rebuilds the dock in its committed order.
struct RollbackOrder {
  DockId dock{};
};

/// Moves a window to the bottom of another dock.
struct TransferWindow {
  WindowId window{};
  DockId dock{};
};

/// The pointer came into a dock.
struct OverDock {
  DockId dock{};
};

/// The pointer left a dock.
struct LeftDock {
  DockId dock{};
};

}  // namespace game_ui::window
