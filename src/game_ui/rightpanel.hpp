// The right side panel of the in-game screen and its dock. The dock is the
// one the game's own windows (minimap, equipment, the button row) are
// placed into when the game is entered; it is tried first when a window is
// added through the window toolkit.
#pragma once

#include <engine/ui/build.hpp>

#include "game_ui/style.hpp"
#include "game_ui/window/add.hpp"
#include "game_ui/window/components.hpp"

namespace game_ui::rightpanel {

/// Marks the right side panel.
struct RightPanel {};
/// Marks the right side panel's dock.
struct RightPanelDock {};

/// The frame of one of the game's own windows at the top of the dock
/// `dock_id` (the minimap, the equipment): the dock's width, `height`
/// logical pixels and never shorter, raised, its content clipped, drawn
/// over the dock's other windows.
inline engine::ui::UiTree own_window_frame(window::WindowId id, window::DockId dock_id,
                                           float height) {
  using namespace engine::ui;
  return node({.left = px(-2),
               .width = px(window::kWindowWidth),
               .height = px(height),
               .min_height = px(height),
               .border = Edges::all(px(2)),
               .flex_direction = FlexDirection::Column,
               .overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden},
               .z_index = 11},
              style::raised_bevel(), window::UIWindow{id, dock_id}, window::Index{0});
}

}  // namespace game_ui::rightpanel
