// Cameras drawn for real: an image rendered by one camera and shown by
// another, view area and scale, render layers, clearing, blits to the window.
#include "support/gl_test.hpp"

namespace {

using namespace test_support::colours;
using namespace engine::render;
using test_support::GlTest;
using test_support::pixel_near;
using test_support::quad;
using test_support::Rgba;

// Adds two helpers to the GL fixture: one makes a render target, the other fills it with two
// squares in opposite corners, so that a picture flipped or mirrored on its way to the window or
// back to memory shows up as a wrong corner.
class Cameras : public GlTest {
 protected:
  RenderTarget target(std::uint32_t w, std::uint32_t h) {
    auto rt = RenderTarget::create(w, h);
    EXPECT_TRUE(rt.has_value()) << rt.error().message;
    // A failed creation is recorded by the EXPECT above, and the test goes on with a default-made
    // target, because a function that returns a value cannot use ASSERT.
    return rt ? std::move(*rt) : RenderTarget{};
  }

  // Draws a red square at the top-left and a green one at the bottom-right
  // of a 32 x 32 render target, on layer 1.
  void fill_marked(RenderTarget& rt) {
    Camera cam;
    // With no area set, the camera shows as many units as the target has pixels. Centred on (16,
    // 16) it covers 0 to 32 on both axes, so world units are pixels counted from the bottom-left.
    cam.centre = {16, 16};
    cam.target = &rt;
    cam.clear_color = Color::transparent();
    cam.layers = RenderLayers::layer(1);
    DrawList draws;
    for (Drawable d :
         {quad(0, 24, 8, 8, Color::rgba8(255, 0, 0)), quad(24, 0, 8, 8, Color::rgba8(0, 255, 0))}) {
      d.layers = RenderLayers::layer(1);
      draws.push(d);
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the caller carries on
    // with an unfilled target.
    ASSERT_TRUE(renderer_->render({&cam, 1}, draws, kWidth, kHeight).has_value());
  }
};

TEST_F(Cameras, ImageOfOneCameraIsDrawnUprightByAnother) {
  RenderTarget rt = target(32, 32);
  Camera into_image;
  into_image.centre = {16, 16};
  into_image.target = &rt;
  into_image.clear_color = Color::transparent();
  into_image.order = -1;
  into_image.layers = RenderLayers::layer(1);
  Camera window = pixel_camera();

  DrawList draws;
  for (Drawable d :
       {quad(0, 24, 8, 8, Color::rgba8(255, 0, 0)), quad(24, 0, 8, 8, Color::rgba8(0, 255, 0))}) {
    d.layers = RenderLayers::layer(1);
    draws.push(d);
  }
  // Stays off layer 1, the only layer into_image draws, so that camera never samples the texture
  // it is rendering into. The squares are on layer 1 alone and reach the window through this quad.
  Drawable shown = quad(0, 0, 32, 32, Color::white());
  shown.texture = &rt.texture();
  draws.push(shown);

  // Listed window first: the order field, not the list, decides.
  const Camera cams[] = {window, into_image};
  const Image img = draw(cams, draws);
  // The red square spans heights 24 to 32 with y up, so it must appear near the top of the 32-unit
  // quad. A flipped image would put it at the bottom.
  EXPECT_TRUE(pixel_near(img, 1, row(30), kRed));
  EXPECT_TRUE(pixel_near(img, 30, row(1), kGreen));
  EXPECT_TRUE(pixel_near(img, 16, row(16), kBlack)) << "transparent parts show what is under";

  const Image image = read_target_pixels(rt);
  EXPECT_TRUE(pixel_near(image, 0, 0, kRed)) << "render targets read back top row first";
  EXPECT_TRUE(pixel_near(image, 31, 31, kGreen));
  EXPECT_TRUE(pixel_near(image, 16, 16, {0, 0, 0, 0}));
}

TEST_F(Cameras, AreaAndScaleSetTheWorldSizeShown) {
  struct Case {
    const char* name;
    std::optional<Vec2> area;
    float scale;
    std::uint32_t covered;  // pixels covered by an 8-unit quad at the origin
  };
  const Case cases[] = {
      {"one unit per pixel", std::nullopt, 1.0f, 8},
      {"half the window's size shown", Vec2{32, 24}, 1.0f, 16},
      {"scale zooms out", std::nullopt, 2.0f, 4},
  };
  for (const Case& c : cases) {
    Camera cam;
    cam.area = c.area;
    cam.scale = c.scale;
    const float view_w = c.area ? c.area->x : float{kWidth};
    const float view_h = c.area ? c.area->y : float{kHeight};
    // Put the world origin at the bottom-left corner of the window.
    cam.centre = {view_w * c.scale / 2, view_h * c.scale / 2};
    DrawList draws;
    draws.push(quad(0, 0, 8, 8, Color::rgba8(255, 0, 0)));
    const Image img = draw({&cam, 1}, draws);
    // The last covered pixel on the diagonal and the first ones past it to the right and above pin
    // the size exactly. An area 32 units wide on 64 pixels gives 2 pixels a unit, so the 8-unit
    // quad ends after pixel 15.
    EXPECT_TRUE(pixel_near(img, c.covered - 1, row(c.covered - 1), kRed)) << c.name;
    EXPECT_TRUE(pixel_near(img, c.covered, row(0), kBlack)) << c.name;
    EXPECT_TRUE(pixel_near(img, 0, row(c.covered), kBlack)) << c.name;
  }
}

TEST_F(Cameras, DrawOnlyWhatSharesTheirLayers) {
  struct Case {
    const char* name;
    RenderLayers camera, drawable;
    bool drawn;
  };
  const Case cases[] = {
      {"default layers", {}, {}, true},
      {"different layers", RenderLayers::layer(1), RenderLayers::layer(2), false},
      {"one shared layer", RenderLayers::layer(1), RenderLayers::layer(2).with(1), true},
      {"drawable on no layer", RenderLayers::layer(0), RenderLayers::none(), false},
  };
  for (const Case& c : cases) {
    Camera cam = pixel_camera();
    cam.layers = c.camera;
    Drawable d = quad(0, 0, 8, 8, Color::rgba8(255, 0, 0));
    d.layers = c.drawable;
    DrawList draws;
    draws.push(d);
    const Image img = draw({&cam, 1}, draws);
    EXPECT_TRUE(pixel_near(img, 4, row(4), c.drawn ? kRed : kBlack)) << c.name;
  }
}

TEST_F(Cameras, WithoutClearColourTheTargetKeepsItsPixels) {
  Camera cam = pixel_camera();
  cam.clear_color = Color::rgba8(0, 0, 255);
  DrawList draws;
  draws.push(quad(0, 0, 8, 8, Color::rgba8(255, 0, 0)));
  draw({&cam, 1}, draws);

  // An empty clear colour means no clearing at all, so the blue background and the red quad from
  // the first render must still be there after the second.
  cam.clear_color.reset();
  DrawList more;
  more.push(quad(8, 0, 8, 8, Color::rgba8(0, 255, 0)));
  const Image img = draw({&cam, 1}, more);
  EXPECT_TRUE(pixel_near(img, 4, row(4), kRed));
  EXPECT_TRUE(pixel_near(img, 12, row(4), kGreen));
  EXPECT_TRUE(pixel_near(img, 40, row(40), {0, 0, 255, 255}));
}

TEST_F(Cameras, BlitShowsATargetUprightInTheWindow) {
  RenderTarget rt = target(32, 32);
  fill_marked(rt);
  Camera clear = pixel_camera();
  // An empty draw list still clears, which gives the pixels around the blit a known colour.
  ASSERT_TRUE(renderer_->render({&clear, 1}, DrawList{}, kWidth, kHeight).has_value());
  renderer_->blit_to_window(rt, {8, 4, 32, 32}, kHeight);
  const Image img = read_window_pixels(kWidth, kHeight);
  // Image coordinates: top-left origin, like the blit's rectangle.
  EXPECT_TRUE(pixel_near(img, 8, 4, kRed));
  // The rectangle covers columns 8 to 39 and rows 4 to 35, so this is its last pixel. The two
  // checks below look one pixel left of and one above its first.
  EXPECT_TRUE(pixel_near(img, 39, 35, kGreen));
  EXPECT_TRUE(pixel_near(img, 7, 4, kBlack));
  EXPECT_TRUE(pixel_near(img, 8, 3, kBlack));
}

TEST_F(Cameras, ResizedTargetIsEmptyAndDrawnWhole) {
  RenderTarget rt = target(32, 32);
  fill_marked(rt);
  ASSERT_TRUE(rt.resize(16, 8).has_value());
  EXPECT_EQ(rt.width(), 16u);
  EXPECT_EQ(rt.height(), 8u);
  Image image = read_target_pixels(rt);
  // This pixel was red before the resize, so transparent black here means the old contents are
  // gone.
  EXPECT_TRUE(pixel_near(image, 0, 0, {0, 0, 0, 0}));

  // A camera without an area follows the new size.
  Camera cam;
  cam.target = &rt;
  // Half of 16 x 8, so the quad fills the view exactly. A view still 32 x 32 units large would
  // leave the corners checked below uncovered.
  cam.centre = {8, 4};
  DrawList draws;
  draws.push(quad(0, 0, 16, 8, Color::rgba8(0, 255, 0)));
  ASSERT_TRUE(renderer_->render({&cam, 1}, draws, kWidth, kHeight).has_value());
  image = read_target_pixels(rt);
  EXPECT_TRUE(pixel_near(image, 0, 0, kGreen));
  EXPECT_TRUE(pixel_near(image, 15, 7, kGreen));
}

}  // namespace
