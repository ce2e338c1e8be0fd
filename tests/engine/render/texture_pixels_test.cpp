// Textures on a real context: size and pixel-count checks, sub-rectangle
// uploads that touch only their rectangle, and resizing.
#include "support/gl_test.hpp"

#include <limits>

namespace {

using namespace engine::render;
using test_support::GlTest;
using test_support::pixel_near;
using test_support::quad;
using test_support::solid_pixels;

class Textures : public GlTest {};

TEST_F(Textures, BadSizesAndPixelCountsAreRefused) {
  // The largest 32-bit value squared and multiplied by 4 bytes does not fit in 64 bits, so the
  // size has to be refused before a byte count is worked out from it.
  constexpr auto kHuge = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    const char* name;
    std::uint32_t w, h;
    TextureFormat format;
    std::size_t bytes;
    RenderErrorKind kind;
  };
  // The three size cases pass no pixels at all, so the size alone decides them. A 2 x 2 RGBA image
  // needs 16 bytes and gets 15; the same image in R8 needs 4 and gets 16, so too many is refused
  // like too few.
  const Case cases[] = {
      {"zero width", 0, 4, TextureFormat::Rgba8, 0, RenderErrorKind::TextureSize},
      {"beyond the largest size", 1u << 20, 1, TextureFormat::Rgba8, 0,
       RenderErrorKind::TextureSize},
      {"huge both ways", kHuge, kHuge, TextureFormat::Rgba8, 0, RenderErrorKind::TextureSize},
      {"too few RGBA bytes", 2, 2, TextureFormat::Rgba8, 15, RenderErrorKind::PixelCount},
      {"RGBA count for an R8 image", 2, 2, TextureFormat::R8, 16, RenderErrorKind::PixelCount},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> pixels(c.bytes, 7);
    auto t = Texture::create(c.w, c.h, c.format, TextureFilter::Nearest, pixels);
    ASSERT_FALSE(t.has_value()) << c.name;
    EXPECT_EQ(t.error().kind, c.kind) << c.name << ": " << t.error().message;
  }
}

TEST_F(Textures, RegionsOutsideOrOfTheWrongSizeAreRefused) {
  Texture t = texture(8, 8, {});
  constexpr auto kHuge = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    const char* name;
    std::uint32_t x, y, w, h;
    std::size_t bytes;
    RenderErrorKind kind;
  };
  // The first three byte counts fit their rectangles, so only the position is wrong: 6 + 4 passes
  // 8, and row 8 is one beyond the last. The largest 32-bit offset plus 2 wraps to 1, which would
  // look inside if added in 32 bits. The last case lies inside but brings 12 bytes where 16 are
  // needed.
  const Case cases[] = {
      {"past the right edge", 6, 0, 4, 1, 16, RenderErrorKind::RegionOutside},
      {"past the bottom edge", 0, 8, 1, 1, 4, RenderErrorKind::RegionOutside},
      {"offset that wraps around", kHuge, 0, 2, 1, 8, RenderErrorKind::RegionOutside},
      {"wrong byte count", 0, 0, 2, 2, 12, RenderErrorKind::PixelCount},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> pixels(c.bytes, 7);
    auto ok = t.upload_region(c.x, c.y, c.w, c.h, pixels);
    ASSERT_FALSE(ok.has_value()) << c.name;
    EXPECT_EQ(ok.error().kind, c.kind) << c.name << ": " << ok.error().message;
  }
  EXPECT_FALSE(t.upload(std::vector<std::uint8_t>(8 * 8 * 4 - 1)).has_value());
}

TEST_F(Textures, RegionUploadChangesOnlyItsRectangle) {
  Texture t = texture(4, 4, solid_pixels(4, 4, {255, 0, 0, 255}));
  // The 2 x 1 strip whose left texel is column 1 of the top row.
  ASSERT_TRUE(t.upload_region(1, 0, 2, 1, solid_pixels(2, 1, {0, 255, 0, 255})).has_value());
  Drawable d = quad(0, 0, 16, 16, Color::white());
  d.texture = &t;
  const Image img = draw_alone(d);

  // Each texel covers 4 x 4 pixels and texture row 0 is at the top, so y 14 falls in the changed
  // row and y 10 in the one below. Columns 1 and 2 cover x 4 to 11; the samples at 2 and 14 check
  // the neighbours on both sides.
  EXPECT_TRUE(pixel_near(img, 2, row(14), {255, 0, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 6, row(14), {0, 255, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 10, row(14), {0, 255, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 14, row(14), {255, 0, 0, 255}));
  EXPECT_TRUE(pixel_near(img, 6, row(10), {255, 0, 0, 255}));
}

TEST_F(Textures, ResizeGivesATransparentImageOfTheNewSize) {
  Texture t = texture(2, 2, solid_pixels(2, 2, {255, 0, 0, 255}));
  ASSERT_TRUE(t.resize(3, 5).has_value());
  EXPECT_EQ(t.width(), 3u);
  EXPECT_EQ(t.height(), 5u);
  Drawable d = quad(0, 0, 8, 8, Color::white());
  d.texture = &t;
  const Image img = draw_alone(d);
  // Transparent texels let the black background through; any red here would be a leftover of the
  // old image.
  EXPECT_TRUE(pixel_near(img, 4, row(4), {0, 0, 0, 255}));
  ASSERT_FALSE(t.resize(0, 5).has_value());
  EXPECT_EQ(t.width(), 3u) << "a refused resize keeps the old size";
}

}  // namespace
