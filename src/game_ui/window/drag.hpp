// Dragging a window by its title bar. While the button is held the window
// leaves the dock's flow (absolute, global z-order 20) and follows the
// pointer with the grab offset it had at the start; an invisible placeholder
// as tall as the window keeps its room in the slot the window would take,
// and the start dock shows its windows in that preview order. One drag at a
// time: every step works on the one window with `DraggingIntent`, and the
// window's `PreviewIndex` equals the intent's `current_index` after every
// preview shift.
#pragma once

#include <cstddef>
#include <span>

#include <engine/ecs/world.hpp>
#include <engine/ui/pointer.hpp>

namespace game_ui::window {

/// Global z-order of the dragged window: above the interface, below the
/// context menu's click-away layer (99) and modal dialogs (from 101).
inline constexpr int kDraggedWindowZ = 20;

/// The slot a pointer `y` logical pixels below the start dock's top takes,
/// given the heights of the dock's windows in preview order and the slot the
/// window has now. Above the current slot a slot is taken once the pointer
/// passes the middle of its window, from the current slot on once it is
/// above that window's bottom; nothing taken gives the last slot. Needs at
/// least one height.
std::size_t preview_slot(float y, std::span<const float> heights, std::size_t current_index);

/// Drag start on a title bar: the intent, the preview indices of the dock's
/// windows and the placeholder. A drag start while another window is being
/// dragged is ignored.
void start_drag_window(engine::World& world,
                       engine::On<engine::ui::Pointer<engine::ui::DragStart>>& start);
/// Drag on the dragged window's title bar: moves the intent's slot.
void on_drag_window(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Drag>>& drag);
/// Drag end on the dragged window's title bar: commit, roll back or
/// transfer, then the slide into place. Outlines go from every dock on any
/// drag end.
void stop_drag_window(engine::World& world,
                      engine::On<engine::ui::Pointer<engine::ui::DragEnd>>& end);

/// Update, first of the chain: applies a changed slot to the preview
/// indices and the placeholder.
void update_preview_order(engine::World& world);
/// Update, second of the chain: rebuilds the start dock in preview order
/// while the pointer is over it.
void apply_preview_order(engine::World& world);
/// Update, last of the chain: keeps the dragged window at its grab offset
/// from the pointer.
void window_follow_pointer(engine::World& world);

}  // namespace game_ui::window
