// Reading drawn pixels back and writing them as PNG files.
#include "support/gl_test.hpp"

#include <filesystem>

#include <stb/stb_image.h>

#include "support/temp_dir.hpp"

namespace {

using namespace engine::render;
using test_support::GlTest;
using test_support::pixel_near;
using test_support::quad;

// Draws one small frame through the shared GL fixture, takes the image read back from the window,
// writes it as a PNG and decodes that file with stb_image to compare the bytes. The failure cases
// skip drawing and hand hand-made images straight to the PNG writer.
class Readback : public GlTest {};

TEST_F(Readback, WindowImageIsOpaqueAndRoundTripsThroughPng) {
  Camera cam = pixel_camera();
  cam.clear_color = Color::transparent();
  DrawList draws;
  // Half-transparent red over transparent black blends to 0.5 * 255, about 128, in the red
  // channel, yet alpha must read 255.
  draws.push(quad(0, 40, 8, 8, Color{1, 0, 0, 0.5f}));  // top-left, half transparent
  const Image img = draw({&cam, 1}, draws);
  EXPECT_TRUE(pixel_near(img, 0, 0, {128, 0, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 63, 47, {0, 0, 0, 255})) << "cleared transparent, read opaque";

  const support::TempDir dir;
  const auto path = dir / "window.png";
  ASSERT_TRUE(write_png(path, img).has_value());

  int w = 0, h = 0, channels = 0;
  // The last argument asks for four channels whatever the file holds, so the buffer is w * h * 4
  // bytes.
  stbi_uc* loaded = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(w, static_cast<int>(kWidth));
  EXPECT_EQ(h, static_cast<int>(kHeight));
  const std::vector<std::uint8_t> back(loaded, loaded + std::size_t(w) * h * 4);
  stbi_image_free(loaded);
  EXPECT_EQ(back, img.rgba);
}

TEST_F(Readback, UnwritablePathsAndEmptyImagesFail) {
  const Image img{2, 2, std::vector<std::uint8_t>(16, 255)};
  auto bad_path = write_png("/nonexistent-dir/x.png", img);
  ASSERT_FALSE(bad_path.has_value());
  EXPECT_EQ(bad_path.error().kind, RenderErrorKind::PngWrite);

  // A 2 x 2 RGBA image needs 16 bytes; this one is a byte short.
  const Image short_pixels{2, 2, std::vector<std::uint8_t>(15, 255)};
  const support::TempDir dir;
  const auto path = dir / "short.png";
  EXPECT_FALSE(write_png(path, short_pixels).has_value());
  EXPECT_FALSE(write_png(path, Image{}).has_value());
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
