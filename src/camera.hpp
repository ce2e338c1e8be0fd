// The client's three cameras and their two off-screen images. The game camera
// draws the map into a fixed 960 x 704 image showing 480 x 352 world units;
// the HUD camera, its child, draws render layer 2 into an image that the
// overlay keeps at the game view's physical size, so HUD texts stay sharp;
// the UI camera draws the interface into the window. All of them live from
// the first frame to the end of the program, across game sessions.
#pragma once

#include <cstdint>

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/ecs/world.hpp>

namespace camera {

/// The game image's size in pixels, whatever the window's size.
inline constexpr std::uint32_t kGameImageWidth = 960;
inline constexpr std::uint32_t kGameImageHeight = 704;
/// The world area both world cameras show: 15 x 11 tiles of 32 units.
inline constexpr float kViewWidth = 480.0f;
inline constexpr float kViewHeight = 352.0f;
/// The render layers of the interface and of the HUD texts.
inline constexpr unsigned kUiLayer = 1;
inline constexpr unsigned kHudLayer = 2;
/// Depth of the screen-message root below the HUD camera: above everything
/// else the HUD draws.
inline constexpr float kViewportTextDepth = 4866064.0f;

/// The shared handle of the image the game camera draws into.
struct GameRenderTexture {
  engine::assets::Handle<engine::assets::Image> image;
};

/// The shared handle of the image the HUD camera draws into.
struct HudRenderTexture {
  engine::assets::Handle<engine::assets::Image> image;
};

/// Marker of the game camera (pointer-to-world conversion and following the
/// player go through it).
struct GameCamera {};

/// Marker of the HUD camera.
struct HudCamera {};

/// Startup system: spawns the UI camera, drawing layer 1 and the UI tree into
/// the window after the other cameras, without clearing.
void spawn_ui_camera(engine::World& world);

/// Startup system: makes the game image (960 x 704, linear) and the HUD image
/// (1 x 1, nearest) as render targets, inserts `GameRenderTexture` and
/// `HudRenderTexture`, and spawns the game camera with the HUD camera as its
/// child and the screen-message root (`ViewportTextRoot`, `HudScaled`) as the
/// HUD camera's child. Needs the asset server.
void spawn_game_camera(engine::World& world);

}  // namespace camera
