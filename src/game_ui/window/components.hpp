// The data every window behaviour shares: the components on window roots,
// docks, title bars and drag placeholders, and the dock-hover resource. A
// window root carries `UIWindow` and `Index` for its whole life; the drag,
// snap, minimise and resize components come and go with those behaviours.
// An `Index` is a committed position in a dock; equal values are allowed and
// keep the window query's order wherever windows are sorted.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <fmt/format.h>

#include <engine/ui/layout_types.hpp>

#include "game_ui/window/ids.hpp"

namespace game_ui::window {

/// On a window root: who the window is and which dock holds it.
struct UIWindow {
  WindowId id{};
  DockId dock_id{};
  friend bool operator==(const UIWindow&, const UIWindow&) = default;
};

/// On a window: its committed position in its dock (0 at the top). On a
/// dock: the order in which docks are tried when a window is placed.
struct Index {
  std::size_t value = 0;
  friend bool operator==(const Index&, const Index&) = default;
};

/// On a window while a window of its dock is dragged: its position in the
/// order the dock shows for the drag.
struct PreviewIndex {
  std::size_t value = 0;
  friend bool operator==(const PreviewIndex&, const PreviewIndex&) = default;
};

/// Marks a node as a dock column and names it.
struct UIWindowDock {
  DockId id{};
  friend bool operator==(const UIWindowDock&, const UIWindowDock&) = default;
};

/// The invisible node that keeps the room of a dragged window; `index` is
/// the slot it stands in.
struct UIWindowPreview {
  std::size_t index = 0;
  friend bool operator==(const UIWindowPreview&, const UIWindowPreview&) = default;
};

/// Marks a window's title bar, its drag handle.
struct UIWindowTitleBar {};

/// Marks the node whose hover state decides which window the wheel scrolls.
struct UIScrollableView {};

/// On a caller's content entity: the window that holds it.
struct UiWindowRef {
  WindowId window{};
  friend bool operator==(const UiWindowRef&, const UiWindowRef&) = default;
};

/// On a minimised (or minimising) window: its height in logical pixels
/// before it was minimised, 0 when that height was not a pixel length.
struct UIWindowMinimized {
  float height = 0;
};

/// On a window whose height is being animated towards `target_height`.
struct MinimizeAnimation {
  float target_height = 0;
  /// True while minimising, false while restoring.
  bool minimizing = false;
};

/// On the window being dragged, from the drag start to the drag end.
/// Positions are logical pixels.
struct DraggingIntent {
  WindowId window{};
  /// The window's on-screen centre when the drag started.
  engine::ui::Point start_position{};
  /// The pointer when the drag started.
  engine::ui::Point start_pointer_location{};
  DockId start_dock{};
  /// The dock under the pointer; empty while the pointer is over none.
  std::optional<DockId> current_dock{};
  /// The slot of the start dock the window takes in the preview.
  std::size_t current_index = 0;
  /// The slot before the last slot change.
  std::size_t prev_index = 0;
};

/// On a window whose visual offset slides back to zero.
struct SnapToPlace {};

/// On a window: its on-screen centre in physical pixels as the last layout
/// before a dock rebuild placed it.
struct PreviousPosition {
  engine::ui::Point position{};
};

/// On the window whose resize handle is dragged. Logical pixels.
struct ResizeIntent {
  /// The window's laid-out height when the drag started.
  float start_height = 0;
  /// `start_height` plus the vertical drag distance.
  float height = 0;
};

/// The dock under the pointer, if any.
struct CurrentDockHover {
  std::optional<DockId> dock{};
  friend bool operator==(const CurrentDockHover&, const CurrentDockHover&) = default;
};

/// A float as a debug form shows it: always with a decimal point ("1.0").
std::string debug_float(float value);
/// "Vec2(1.0, -2.5)".
std::string debug_vec2(engine::ui::Point p);

}  // namespace game_ui::window

/// "UIWindow { id: WindowId(3), dock_id: DockId(1) }".
template <>
struct fmt::formatter<game_ui::window::UIWindow> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::window::UIWindow& w, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "UIWindow {{ id: {}, dock_id: {} }}", w.id, w.dock_id);
  }
};

/// "Index(2)".
template <>
struct fmt::formatter<game_ui::window::Index> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::window::Index& i, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "Index({})", i.value);
  }
};

/// "PreviewIndex(2)".
template <>
struct fmt::formatter<game_ui::window::PreviewIndex> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::window::PreviewIndex& i, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "PreviewIndex({})", i.value);
  }
};

/// "UIWindowPreview { index: 1 }".
template <>
struct fmt::formatter<game_ui::window::UIWindowPreview> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::window::UIWindowPreview& p, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "UIWindowPreview {{ index: {} }}", p.index);
  }
};

/// "DraggingIntent { window: WindowId(3), start_position: Vec2(..), ... }".
template <>
struct fmt::formatter<game_ui::window::DraggingIntent> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::window::DraggingIntent& d, Ctx& ctx) const {
    using game_ui::window::debug_vec2;
    const std::string current = d.current_dock ? fmt::format("Some({})", *d.current_dock) : "None";
    return fmt::format_to(
        ctx.out(),
        "DraggingIntent {{ window: {}, start_position: {}, start_pointer_location: {}, "
        "start_dock: {}, current_dock: {}, current_index: {}, prev_index: {} }}",
        d.window, debug_vec2(d.start_position), debug_vec2(d.start_pointer_location), d.start_dock,
        current, d.current_index, d.prev_index);
  }
};
