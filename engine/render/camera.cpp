/*
 * Builds an orthographic matrix that maps the shown area to -1 to 1 on both axes and passes depth
 * through.
 */
#include <engine/render/camera.hpp>

namespace engine::render {

std::array<float, 16> view_projection(const Camera& camera, std::uint32_t width,
                                      std::uint32_t height, bool top_row_first) {
  const Vec2 area =
      camera.area.value_or(Vec2{static_cast<float>(width), static_cast<float>(height)});
  const float view_w = area.x * camera.scale;
  const float view_h = area.y * camera.scale;
  // A view 800 wide gives 0.0025, so a point 400 right of the centre lands at 1. A zero size gives
  // 0 rather than a division by zero.
  const float sx = view_w != 0 ? 2.0f / view_w : 0.0f;
  float sy = view_h != 0 ? 2.0f / view_h : 0.0f;
  if (top_row_first) sy = -sy;
  // Column-major, one column a line.
  // clang-format off
  return {
      sx, 0, 0, 0,
      0, sy, 0, 0,
      0, 0, 1, 0,
      -camera.centre.x * sx, -camera.centre.y * sy, 0, 1,
  };
  // clang-format on
}

}  // namespace engine::render
