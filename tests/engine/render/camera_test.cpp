/*
 * Checks view_projection without a GL context, by applying its matrix to world points and
 * comparing where they land in clip space. The cases vary the camera's area, scale and centre and
 * the row order of the target, and the last test gives it nothing to show.
 */
#include <engine/render/camera.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine::render;

// Applies the column-major matrix to a world point (z = 0, w = 1).
Vec2 to_clip(const std::array<float, 16>& m, Vec2 p) {
  return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
}

TEST(ViewProjection, MapsTheShownAreaOntoTheTarget) {
  struct Case {
    const char* name;
    Camera camera;
    bool top_row_first;
    Vec2 world;  // a world point
    Vec2 clip;   // where it lands in clip space
  };
  Camera fixed;
  fixed.area = Vec2{480, 352};
  Camera zoomed;
  zoomed.scale = 2;
  Camera moved;
  moved.centre = {100, -50};

  // On the 960 x 704 target an unscaled camera reaches 480 units sideways and 352 up and down from
  // its centre. Scale 2 doubles that to (960, 704).
  const Case cases[] = {
      {"target size, top-right", Camera{}, false, {480, 352}, {1, 1}},
      {"target size, bottom-left", Camera{}, false, {-480, -352}, {-1, -1}},
      {"fixed area ignores target size", fixed, false, {240, 176}, {1, 1}},
      {"scale 2 shows twice the area", zoomed, false, {960, 704}, {1, 1}},
      {"centre lands in the middle", moved, false, {100, -50}, {0, 0}},
      {"render targets flip y", Camera{}, true, {480, 352}, {1, -1}},
  };
  for (const Case& c : cases) {
    const auto m = view_projection(c.camera, 960, 704, c.top_row_first);
    const Vec2 got = to_clip(m, c.world);
    EXPECT_FLOAT_EQ(got.x, c.clip.x) << c.name;
    EXPECT_FLOAT_EQ(got.y, c.clip.y) << c.name;
  }
}

TEST(ViewProjection, EmptyAreaGivesAFiniteMatrix) {
  Camera c;
  // Area and target are both empty, so a plain division by either size would give infinity or NaN.
  c.area = Vec2{0, 0};
  for (float v : view_projection(c, 0, 0, false)) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
