// The built-in sprite path drawn for real: placement, texturing, tint,
// depth-sorted blending, submission order among equal depths, sampling.
#include "support/gl_test.hpp"

#include <engine/render/draw_list.hpp>

namespace {

using namespace test_support::colours;
using namespace engine::render;
using test_support::GlTest;
using test_support::pixel_near;
using test_support::quad;
using test_support::Rgba;

// A 2 x 2 RGBA texture: red, green on the top row; blue, white below.
std::vector<std::uint8_t> quadrants() {
  return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
}

class Sprites : public GlTest {};

TEST_F(Sprites, SmallScenePlacesTexturesAndTints) {
  const Texture tex = texture(2, 2, quadrants());
  DrawList draws;
  draws.push(quad(0, 0, 8, 8, Color::rgba8(255, 0, 0)));     // plain colour
  Drawable textured = quad(16, 16, 16, 16, Color::white());  // texels 8 px wide
  textured.texture = &tex;
  draws.push(textured);
  Drawable tinted = quad(40, 0, 8, 8, Color{0.5f, 1.0f, 0.0f, 1.0f});
  tinted.texture = &tex;
  tinted.uv = UvRect::from_pixels(1, 1, 1, 1, 2, 2);  // the white texel
  draws.push(tinted);
  Drawable centred = quad(56, 40, 4, 4, Color::rgba8(0, 0, 255));
  centred.anchor = Anchor::center();  // covers 54..58 x 38..42
  draws.push(centred);

  const Camera cam = pixel_camera();
  const Image img = draw({&cam, 1}, draws);

  EXPECT_TRUE(pixel_near(img, 0, row(0), kRed));
  EXPECT_TRUE(pixel_near(img, 7, row(7), kRed));
  EXPECT_TRUE(pixel_near(img, 8, row(0), kBlack));
  // The texture's top row lands at the top of the quad.
  EXPECT_TRUE(pixel_near(img, 16, row(31), kRed));
  EXPECT_TRUE(pixel_near(img, 31, row(31), kGreen));
  EXPECT_TRUE(pixel_near(img, 16, row(16), kBlue));
  EXPECT_TRUE(pixel_near(img, 31, row(16), kWhite));
  EXPECT_TRUE(pixel_near(img, 44, row(4), {128, 255, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 54, row(38), kBlue));
  EXPECT_TRUE(pixel_near(img, 57, row(41), kBlue));
  EXPECT_TRUE(pixel_near(img, 53, row(38), kBlack));
  EXPECT_TRUE(pixel_near(img, 58, row(41), kBlack));
}

TEST_F(Sprites, TransparencyIsSortedByDepthNotSubmission) {
  const Drawable under = quad(0, 0, 32, 32, Color{1, 0, 0, 0.5f}, 1.0f);
  const Drawable over = quad(16, 16, 32, 32, Color{0, 0, 1, 0.5f}, 2.0f);
  const Camera cam = pixel_camera();

  DrawList forward;
  forward.push(under);
  forward.push(over);
  const Image a = draw({&cam, 1}, forward);
  DrawList backward;
  backward.push(over);
  backward.push(under);
  const Image b = draw({&cam, 1}, backward);

  EXPECT_EQ(a.rgba, b.rgba);
  // Blue at half over red at half over black.
  EXPECT_TRUE(pixel_near(a, 20, row(20), {64, 0, 128, 255}));
  EXPECT_TRUE(pixel_near(a, 4, row(4), {128, 0, 0, 255}));
}

TEST_F(Sprites, EqualDepthsDrawInSubmissionOrderAcrossBatches) {
  // Two of the three share "no texture", so a wrong merge of non-adjacent
  // runs would lift the first above the second.
  const Texture white = texture(1, 1, {255, 255, 255, 255});
  Drawable a = quad(0, 0, 24, 24, Color::rgba8(255, 0, 0));
  Drawable b = quad(8, 8, 24, 24, Color::rgba8(0, 255, 0));
  b.texture = &white;
  Drawable c = quad(16, 16, 24, 24, Color::rgba8(0, 0, 255));
  const Camera cam = pixel_camera();

  struct Case {
    const char* name;
    std::vector<Drawable> submitted;
    Rgba ab, bc, abc;  // pixels covered by a+b only, b+c only, all three
  };
  const Case cases[] = {
      {"a b c", {a, b, c}, kGreen, kBlue, kBlue},
      {"c b a", {c, b, a}, kRed, kGreen, kRed},
      {"b a c", {b, a, c}, kRed, kBlue, kBlue},
  };
  for (const Case& cs : cases) {
    DrawList draws;
    for (const auto& d : cs.submitted) draws.push(d);
    const Image img = draw({&cam, 1}, draws);
    EXPECT_TRUE(pixel_near(img, 10, row(10), cs.ab)) << cs.name;
    EXPECT_TRUE(pixel_near(img, 30, row(30), cs.bc)) << cs.name;
    EXPECT_TRUE(pixel_near(img, 20, row(20), cs.abc)) << cs.name;
  }
}

TEST_F(Sprites, NearestSamplingGivesExactTexels) {
  // A 4 x 4 checker of two colours magnified 4 times: every pixel must be
  // exactly one of the two, with no blend at the texel edges.
  std::vector<std::uint8_t> checker;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool dark = (x + y) % 2 == 0;
      for (int v : dark ? Rgba{10, 20, 30, 255} : Rgba{200, 150, 100, 255}) {
        checker.push_back(static_cast<std::uint8_t>(v));
      }
    }
  }
  Texture tex = texture(4, 4, checker);
  Drawable d = quad(0, 0, 16, 16, Color::white());
  d.texture = &tex;
  DrawList draws;
  draws.push(d);
  const Camera cam = pixel_camera();

  const Image nearest = draw({&cam, 1}, draws);
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      const bool dark = (x / 4 + y / 4) % 2 == 0;
      ASSERT_TRUE(pixel_near(nearest, x, row(15 - y),
                             dark ? Rgba{10, 20, 30, 255} : Rgba{200, 150, 100, 255}, 0));
    }
  }

  tex.set_filter(TextureFilter::Linear);
  const Image linear = draw({&cam, 1}, draws);
  // Next to a texel edge linear filtering mixes the neighbours.
  const auto mixed = linear.pixel(4, row(15 - 1));
  EXPECT_GT(mixed[0], 10);
  EXPECT_LT(mixed[0], 200);
}

TEST_F(Sprites, CoverageTexturesDrawAsTintedAlpha) {
  // A 3 x 1 single-channel image (an odd width, so rows are not 4-byte
  // aligned): full, half and no coverage.
  const Texture glyphs = texture(3, 1, {255, 128, 0}, TextureFormat::R8);
  Drawable d = quad(0, 0, 24, 8, Color::rgba8(255, 255, 0));
  d.texture = &glyphs;
  const Image img = draw_alone(d);

  EXPECT_TRUE(pixel_near(img, 2, row(2), {255, 255, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 10, row(2), {128, 128, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 20, row(2), kBlack));
}

}  // namespace
