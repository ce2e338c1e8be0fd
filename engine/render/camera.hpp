// Cameras of the 2D renderer. A camera shows an axis-aligned area of the
// y-up world, centred on `centre`, stretched over its whole target (the
// window or a render target). By default one world unit is one target
// pixel; `area` fixes the world size shown whatever the target's size, and
// `scale` multiplies the shown size (2 = zoomed out twice).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include <engine/render/render_target.hpp>
#include <engine/render/types.hpp>

namespace engine::render {

/// The window's back buffer as a camera target.
struct WindowTarget {};

/// Where a camera draws: the window, or a render target (never null; it must
/// outlive the frame).
using CameraTarget = std::variant<WindowTarget, RenderTarget*>;

struct Camera {
  /// World point shown at the middle of the target.
  Vec2 centre;
  /// World size shown; none = the target's size in pixels.
  std::optional<Vec2> area;
  float scale = 1.0f;
  CameraTarget target = WindowTarget{};
  /// Colour the target is cleared to first; none keeps what it holds.
  std::optional<Color> clear_color = Color::black();
  /// Cameras draw in increasing order; equal orders keep their list order.
  int order = 0;
  /// The drawables this camera draws are those sharing one of these layers.
  RenderLayers layers;
};

/// The column-major world-to-clip matrix of `camera` over a target of
/// `width` x `height` pixels. With `top_row_first`, the top of the view lands
/// in the target's first row (render targets); otherwise in its last row, as
/// the window's back buffer expects.
std::array<float, 16> view_projection(const Camera& camera, std::uint32_t width,
                                      std::uint32_t height, bool top_row_first);

}  // namespace engine::render
