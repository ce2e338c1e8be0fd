// The in-game screen's game view: the container that takes the centre
// column's spare room, the bevelled frame inside it, and the node that shows
// the game image with the HUD image laid over it. The frame is sized so the
// image keeps the camera's 15 : 11 view inside the container; the HUD
// scaling and the screen texts follow the game view node's size. Also the
// chat handle below the view, which drags the chat panel taller or shorter.
#pragma once

#include <engine/ecs/world.hpp>
#include <engine/ui/layout_types.hpp>
#include <engine/ui/pointer.hpp>

namespace game_ui::game_overlay {

/// Marks the container of the game view.
struct GameViewportContainer {};
/// Marks the bevelled frame around the game view.
struct GameViewportBorder {};
/// Marker of the single UI node of the in-game screen that shows the game image.
struct GameViewport {};

/// Width over height of the game camera's view of 15 x 11 tiles.
inline constexpr float kViewAspect = 15.0f / 11.0f;
/// What the frame adds around the view on each axis: margin, border and
/// padding on both sides.
inline constexpr float kFrameExtra = 8.0f;
/// The chat panel is never lower than this.
inline constexpr float kMinChatHeight = 80.0f;
/// The least the game view container keeps when the chat grows, less the frame.
inline constexpr float kViewReserve = 220.0f;

/// The frame's size for a container of `container` logical pixels: the
/// largest 15 : 11 view in what is left after the frame's edges.
engine::ui::Size viewport_frame_size(engine::ui::Size container);

/// The chat panel's new height after the pointer moved `dy` down while
/// dragging the handle: `current` less `dy`, kept between 80 px and what
/// leaves the game view container its least room.
float dragged_chat_height(float current, float dy, float chat_height, float container_height);

/// Update system: sizes the frame when the container's laid-out size changed.
void update_viewport_size(engine::World& world);

/// The chat handle's observers: the row-resize pointer over it, the default
/// one off it (the crosshair while targeting), and the drag that resizes the
/// chat panel.
void on_handle_over(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Over>>& event);
void on_handle_out(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Out>>& event);
void on_handle_drag(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Drag>>& event);

}  // namespace game_ui::game_overlay
