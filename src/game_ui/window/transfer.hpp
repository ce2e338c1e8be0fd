// Completing a drag: which dock the pointer is over (outlining a dock the
// window would move to), moving a dropped window to the bottom of another
// dock, and the slide of a window from where it was drawn into its layout
// place. `CurrentDockHover` changes only in `check_dock_hover`, one
// `OverDock` or `LeftDock` per change.
#pragma once

#include <engine/ecs/world.hpp>
#include <engine/ui/look.hpp>

#include "game_ui/window/events.hpp"

namespace game_ui::window {

/// The outline of a dock the dragged window would move to: white, 3 logical
/// pixels wide, 3 outside the dock's edge.
inline constexpr engine::ui::Outline kDropOutline{3.0f, 3.0f, engine::ui::Color::white()};

/// Update: finds the dock under the pointer (strictly inside its edges) and
/// triggers `OverDock` / `LeftDock` when that changes.
void check_dock_hover(engine::World& world);
/// During a drag: outlines dock `d` unless it is the start dock, and makes
/// it the intent's current dock.
void on_pointer_enter_dock(engine::World& world, engine::On<OverDock>& over);
/// Removes the dock's outline; during a drag the intent has no current dock.
void on_pointer_leave_dock(engine::World& world, engine::On<LeftDock>& left);
/// Moves the window to the bottom of the dock, renumbers the dock it left
/// and drops every preview position. An unknown window or dock is ignored.
void on_transfer_window(engine::World& world, engine::On<TransferWindow>& transfer);

/// Update, third of the chain: while a window is dragged, starts the slide
/// of every other window whose on-screen position differs from the one
/// recorded before the last rebuild, and drops the records.
void check_window_position_changed(engine::World& world);
/// Update, fourth of the chain: shrinks each sliding window's visual offset
/// towards zero (pull 40 per second, decay e^(-12 dt)); within half a pixel
/// on both axes the slide ends at zero.
void snap_window_to_place(engine::World& world);

}  // namespace game_ui::window
