// Resizing a window by dragging the 5-pixel strip along its bottom edge.
// The window follows the pointer's vertical movement, never below 32
// logical pixels; when its dock has no room, the windows below it give up
// height, the bottom-most first, down to 32 each, and the window grows only
// as far as that freed room allows. No window is ever given a height below
// the minimum by taking room from it, nor a negative height.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include <engine/ecs/world.hpp>
#include <engine/ui/pointer.hpp>

namespace game_ui::window {

/// One window below the resized one, as the resize rule sees it. Logical pixels.
struct ResizeCandidate {
  /// Its laid-out height.
  float laid_out = 0;
  /// Its height setting when that is a pixel length.
  std::optional<float> setting{};
};

/// What a resize step asks for.
struct ResizePlan {
  /// The resized window's new height, or none to leave it as it is.
  std::optional<float> height{};
  /// The new height setting of each candidate, in the candidates' order;
  /// none for a candidate left alone.
  std::vector<std::optional<float>> candidates{};
};

/// One frame of a resize: `requested` height for a window that started at
/// `start`, in a dock `dock` high whose other windows take `others`;
/// `below` are the windows below it, bottom-most first.
ResizePlan plan_resize(float requested, float start, float dock, float others,
                       std::span<const ResizeCandidate> below);

/// Pointer over / out of a resize handle: the row-resize cursor, unless the
/// player is choosing a target or the window is minimised.
void on_over_resize_handle(engine::World& world,
                           engine::On<engine::ui::Pointer<engine::ui::Over>>& over);
void on_out_resize_handle(engine::World& world,
                          engine::On<engine::ui::Pointer<engine::ui::Out>>& out);
/// Drag start on a handle of a window that is not minimised: `ResizeIntent`.
void on_resize_start(engine::World& world,
                     engine::On<engine::ui::Pointer<engine::ui::DragStart>>& start);
/// Drag: the requested height follows the vertical drag distance.
void on_resize_change(engine::World& world,
                      engine::On<engine::ui::Pointer<engine::ui::Drag>>& drag);
/// Drag end: the resize is over; heights stay as they are.
void on_resize_end(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::DragEnd>>& end);

/// Update: applies the one `ResizeIntent` to the window and those below it.
void resize_window(engine::World& world);

}  // namespace game_ui::window
