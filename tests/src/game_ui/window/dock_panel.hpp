// The right-hand panel as the pixel tests draw it: a column from x 8 to 192
// over a dark grey ground, filled by one window dock.
#pragma once

#include <utility>

#include <engine/ecs/world.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>

#include "game_ui/window/components.hpp"

namespace window_tests {

/// Spawns the panel and its dock, the dock carrying `extra` too; returns
/// the dock.
template <class... Extra>
engine::Entity spawn_dock_panel(engine::World& w, Extra&&... extra) {
  namespace ui = engine::ui;
  ui::Node panel;
  panel.style.position_type = ui::PositionType::Absolute;
  panel.style.left = ui::Length::px(8);
  panel.style.width = ui::Length::px(184);
  panel.style.height = ui::Length::percent(100);
  const engine::Entity panel_node =
      w.spawn(panel, ui::BackgroundColor{ui::Color::rgba8(50, 50, 60)});
  ui::Node dock;
  dock.style.width = ui::Length::percent(100);
  dock.style.height = ui::Length::percent(100);
  dock.style.flex_direction = ui::FlexDirection::Column;
  const engine::Entity dock_node =
      w.spawn(dock, game_ui::window::UIWindowDock{game_ui::window::DockId::next(w)},
              game_ui::window::Index{0}, std::forward<Extra>(extra)...);
  w.add_child(panel_node, dock_node);
  return dock_node;
}

}  // namespace window_tests
