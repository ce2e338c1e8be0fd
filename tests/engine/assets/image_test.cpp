/*
 * Checks the CPU side of an image: its RGBA pixels, the generation number that rises with changes,
 * the record of which rows changed, and decoding from PNG. The tests build small images, act on
 * them and compare single pixels through a helper. Generations link the parts: a caller remembers
 * one, and the image later answers what was written after it. Releasing the CPU pixels leaves the
 * dimensions in place but empties the pixel spans, until a resize creates new ones.
 */
#include <engine/assets/image.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset_folder.hpp"

namespace {

using engine::assets::decode_png;
using engine::assets::Image;
using engine::assets::LoadError;
using engine::assets::Rgba8;
using engine::assets::RowSpan;
using engine::assets::Sampler;

// Rows are stored one after another without gaps, four bytes a pixel. In an image 3 wide, pixel
// (2, 1) starts at byte (1 * 3 + 2) * 4 = 20. The coordinates must lie inside the image and its
// CPU pixels must still be there, as nothing is checked here.
Rgba8 pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  const auto at = (static_cast<std::size_t>(y) * image.width() + x) * 4;
  const auto p = image.pixels();
  return {p[at], p[at + 1], p[at + 2], p[at + 3]};
}

// Every pixel differs, so a sheared or shifted copy shows.
Image numbered(std::uint32_t width, std::uint32_t height) {
  Image image = Image::filled(width, height, {0, 0, 0, 0});
  auto p = image.pixels_mut();
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const auto at = (static_cast<std::size_t>(y) * width + x) * 4;
      // Counting from 1 keeps a copied pixel apart from a cleared one, whose bytes are zero. The
      // values fit a byte for sides up to 255.
      p[at] = static_cast<std::uint8_t>(x + 1);
      p[at + 1] = static_cast<std::uint8_t>(y + 1);
      p[at + 3] = 255;
    }
  }
  return image;
}

TEST(Image, FilledHasTheColourEverywhere) {
  const Image image = Image::filled(3, 2, {10, 20, 30, 40});
  EXPECT_EQ(image.width(), 3u);
  EXPECT_EQ(image.height(), 2u);
  ASSERT_EQ(image.pixels().size(), 3u * 2u * 4u);
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 3; ++x)
      EXPECT_EQ(pixel(image, x, y), (Rgba8{10, 20, 30, 40})) << x << "," << y;
  }
  EXPECT_EQ(image.sampler(), Sampler::Nearest);
  EXPECT_TRUE(image.keep_cpu_copy());
  EXPECT_NE(image.generation(), 0u);
}

// The fill copies blocks of doubling size: every count of pixels, a power
// of two or not, ends with each pixel the colour and no byte written past
// the last whole pixel.
TEST(FillPixels, SetsEveryWholePixelAndNothingPast) {
  const Rgba8 colour{10, 20, 30, 40};
  for (const std::size_t bytes : {0u, 3u, 4u, 7u, 12u, 16u, 20u, 64u, 4100u, 4102u}) {
    // Eight bytes beyond the span hold 0xEE, so a write past its end shows up.
    std::vector<std::uint8_t> buffer(bytes + 8, 0xEE);
    engine::assets::fill_pixels(std::span(buffer).first(bytes), colour);
    // Rounds down to whole pixels: 7 bytes hold one pixel, so bytes 4 to 6 must keep 0xEE, and 3
    // bytes hold none.
    const std::size_t whole = bytes / 4 * 4;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      const std::uint8_t want = i < whole ? colour[i % 4] : 0xEE;
      ASSERT_EQ(buffer[i], want) << bytes << " bytes, byte " << i;
    }
  }
}

TEST(Image, ResizeKeepsTheSharedCornerAndClearsTheRest) {
  struct Case {
    std::uint32_t width, height;
  };
  // The sizes grow one side while shrinking the other, grow both, keep both and drop to nothing. A
  // new width changes the row length, so 2 to 3 pixels moves the start of row 1 from byte 8 to
  // byte 12.
  for (const Case to : {Case{3, 1}, Case{1, 3}, Case{4, 4}, Case{2, 2}, Case{0, 0}}) {
    Image image = numbered(2, 2);
    image.resize(to.width, to.height);
    ASSERT_EQ(image.pixels().size(), static_cast<std::size_t>(to.width) * to.height * 4);
    for (std::uint32_t y = 0; y < to.height; ++y) {
      for (std::uint32_t x = 0; x < to.width; ++x) {
        const Rgba8 expected = x < 2 && y < 2 ? Rgba8{static_cast<std::uint8_t>(x + 1),
                                                      static_cast<std::uint8_t>(y + 1), 0, 255}
                                              : Rgba8{0, 0, 0, 0};
        EXPECT_EQ(pixel(image, x, y), expected)
            << "to " << to.width << "x" << to.height << " at " << x << "," << y;
      }
    }
  }
}

// Asking for mutable access or resizing counts as a change even if the result is the same, while a
// setter given the current value does not. The keep flag leaves the generation alone too.
TEST(Image, ChangesBumpTheGenerationAndReadsDoNot) {
  struct Case {
    std::string name;
    std::function<void(Image&)> act;
    bool changes;
  };
  const std::vector<Case> cases = {
      {"mark_changed", [](Image& i) { i.mark_changed(); }, true},
      {"pixels_mut", [](Image& i) { i.pixels_mut()[0] = 9; }, true},
      {"rows_mut", [](Image& i) { i.rows_mut(1, 1)[0] = 9; }, true},
      {"resize", [](Image& i) { i.resize(5, 1); }, true},
      {"resize to the same size", [](Image& i) { i.resize(2, 2); }, true},
      {"linear sampler", [](Image& i) { i.set_sampler(Sampler::Linear); }, true},
      {"render target", [](Image& i) { i.set_render_target(true); }, true},
      {"same sampler", [](Image& i) { i.set_sampler(Sampler::Nearest); }, false},
      {"same render target flag", [](Image& i) { i.set_render_target(false); }, false},
      {"read pixels", [](Image& i) { (void)i.pixels(); }, false},
      {"keep flag", [](Image& i) { i.set_keep_cpu_copy(false); }, false},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh image, so the "same value" cases compare against the default sampler
    // and render target flag.
    Image image = Image::filled(2, 2, {1, 1, 1, 1});
    const auto before = image.generation();
    c.act(image);
    EXPECT_EQ(image.generation() > before, c.changes) << c.name;
  }
}

// The renderer asks which rows changed since the generation it copied; the
// answer must cover every row written since, or send it to the whole image.
TEST(Image, RowsChangedSinceCoverEveryRowWrittenSince) {
  // Expected spans are half open: writing 3 rows from row 2 gives {2, 5}. An empty optional means
  // the image cannot narrow it down and the whole image has to be copied, which is also the answer
  // for a generation it has not reached yet.
  struct Case {
    std::string name;
    std::function<std::uint64_t(Image&)> act;  // gives the generation asked about
    std::optional<RowSpan> rows;
  };
  // Writes through the span that rows_mut returns, which is already cut to the image, so rows past
  // the end are not touched.
  const auto write = [](Image& i, std::uint32_t first, std::uint32_t count) {
    for (std::uint8_t& b : i.rows_mut(first, count)) b = 7;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](Image& i) { return i.generation(); }, RowSpan{0, 0}},
      {"one band",
       [&](Image& i) {
         const auto g = i.generation();
         write(i, 2, 3);
         return g;
       },
       RowSpan{2, 5}},
      {"two bands make one",
       [&](Image& i) {
         const auto g = i.generation();
         write(i, 6, 1);
         // Rows 6 to 7 and 1 to 3 join into {1, 7}; the untouched rows between them are included,
         // since one span is the whole answer.
         write(i, 1, 2);
         return g;
       },
       RowSpan{1, 7}},
      {"only the bands after the generation asked",
       [&](Image& i) {
         write(i, 0, 1);
         const auto g = i.generation();
         write(i, 5, 2);
         return g;
       },
       RowSpan{5, 7}},
      {"a band past the last row is cut",
       [&](Image& i) {
         const auto g = i.generation();
         write(i, 6, 10);
         // Row 30 lies wholly outside the 8 rows and must not stretch the span.
         write(i, 30, 2);
         return g;
       },
       RowSpan{6, 8}},
      {"a whole change after the band",
       [&](Image& i) {
         const auto g = i.generation();
         write(i, 2, 1);
         i.mark_changed();
         return g;
       },
       std::nullopt},
      {"a generation older than the last whole change",
       [&](Image& i) {
         // Taken before pixels_mut, which counts as a change of the whole image even though
         // nothing is written through it.
         const auto g = i.generation();
         (void)i.pixels_mut();
         write(i, 2, 1);
         return g;
       },
       std::nullopt},
      {"more bands than are remembered",
       [&](Image& i) {
         const auto g = i.generation();
         for (std::uint32_t r = 0; r < 8; ++r) write(i, r, 1);
         // This is the ninth band since the generation asked about, one more than the image can
         // account for.
         write(i, 3, 1);
         return g;
       },
       std::nullopt},
      {"the remembered ones still answer",
       [&](Image& i) {
         // Nine bands are written here as well, but this one comes before the generation asked
         // about. The eight after it are still remembered, so the answer stays exact.
         write(i, 7, 1);
         const auto g = i.generation();
         for (std::uint32_t r = 0; r < 8; ++r) write(i, r, 1);
         return g;
       },
       RowSpan{0, 8}},
      {"a generation the image never had", [](Image& i) { return i.generation() + 1; },
       std::nullopt},
  };
  for (const auto& c : cases) {
    Image image = Image::filled(3, 8, {1, 1, 1, 1});
    const std::uint64_t asked = c.act(image);
    EXPECT_EQ(image.rows_changed_since(asked), c.rows) << c.name;
  }
}

TEST(Image, RowsMutWritesThoseRowsOnly) {
  Image image = numbered(3, 4);
  const auto rows = image.rows_mut(1, 2);
  ASSERT_EQ(rows.size(), 3u * 2 * 4);
  // Byte 1 is the green value of pixel (0, 1), which the numbered image sets to y + 1 = 2.
  EXPECT_EQ(rows[1], 2) << "starts at row 1";
  std::fill(rows.begin(), rows.end(), std::uint8_t{0});
  // The last pixel of row 0 and the first of row 3 border the cleared band, so a start or length
  // that is off by a little would change one of them.
  EXPECT_EQ(pixel(image, 2, 0), (Rgba8{3, 1, 0, 255}));
  EXPECT_EQ(pixel(image, 0, 1), (Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(pixel(image, 2, 2), (Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(pixel(image, 0, 3), (Rgba8{1, 4, 0, 255}));

  image.set_keep_cpu_copy(false);
  // The keep flag has to be off first, or the release is refused.
  ASSERT_TRUE(image.release_cpu_pixels());
  const auto generation = image.generation();
  EXPECT_TRUE(image.rows_mut(0, 1).empty());
  EXPECT_EQ(image.generation(), generation) << "nothing was written";
}

TEST(Image, ReleasesCpuPixelsOnlyWhenNotKept) {
  Image kept = Image::filled(2, 2, {5, 5, 5, 5});
  EXPECT_FALSE(kept.release_cpu_pixels());
  EXPECT_TRUE(kept.has_cpu_pixels());
  EXPECT_EQ(kept.pixels().size(), 16u);

  Image gpu_only = Image::filled(2, 2, {5, 5, 5, 5});
  gpu_only.set_keep_cpu_copy(false);
  // Read after the flag is set and before the release, so the later comparison shows that the
  // resize raised it.
  const auto generation = gpu_only.generation();
  EXPECT_TRUE(gpu_only.release_cpu_pixels());
  EXPECT_FALSE(gpu_only.has_cpu_pixels());
  EXPECT_TRUE(gpu_only.pixels().empty());
  EXPECT_TRUE(gpu_only.pixels_mut().empty());
  EXPECT_EQ(gpu_only.width(), 2u);
  EXPECT_EQ(gpu_only.height(), 2u);
  EXPECT_FALSE(gpu_only.release_cpu_pixels()) << "nothing left to release";

  // A resize makes new content, so the image has CPU pixels again to upload.
  gpu_only.resize(3, 1);
  EXPECT_GT(gpu_only.generation(), generation);
  EXPECT_TRUE(gpu_only.has_cpu_pixels());
  // Column 2 did not exist in the old 2 x 2 image, so it is cleared.
  EXPECT_EQ(pixel(gpu_only, 2, 0), (Rgba8{0, 0, 0, 0}));
}

// One channel is grey, repeated into red, green and blue, and two are grey with alpha. Alpha
// becomes 255 where the source has none.
TEST(DecodePng, ExpandsEveryChannelLayoutToRgba) {
  struct Case {
    int channels;
    std::vector<std::uint8_t> source;  // one pixel
    Rgba8 expected;
  };
  const std::vector<Case> cases = {
      {1, {77}, {77, 77, 77, 255}},
      {2, {77, 128}, {77, 77, 77, 128}},
      {3, {10, 20, 30}, {10, 20, 30, 255}},
      {4, {10, 20, 30, 40}, {10, 20, 30, 40}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 3 * 2; ++i) pixels.insert(pixels.end(), c.source.begin(), c.source.end());
    auto image = decode_png(asset_tests::png_bytes(3, 2, c.channels, pixels));
    ASSERT_TRUE(image) << c.channels << " channels: " << engine::assets::message(image.error());
    EXPECT_EQ(image->width(), 3u);
    EXPECT_EQ(image->height(), 2u);
    // The last pixel of the second row is checked, so a wrong row length or channel count would be
    // likely to show.
    EXPECT_EQ(pixel(*image, 2, 1), c.expected) << c.channels << " channels";
  }
}

TEST(DecodePng, RefusesWhatIsNotASmallEnoughPng) {
  const auto good = asset_tests::solid_png(1, 1, {1, 2, 3, 4});
  // The width is the first field of the header chunk, big-endian at byte 16.
  auto wide = good;
  // Only the width changes, to 0x4E20; the chunk's checksum stays as it was, so the size has to be
  // the reason for the refusal.
  wide[16] = 0;
  wide[17] = 0;
  wide[18] = 0x4E;  // 20000
  wide[19] = 0x20;
  const std::vector<std::uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    LoadError error;
  };
  // The first 8 bytes are the PNG signature: without it the data is NotPng, and with it but
  // without a complete image it is UndecodableImage. The 40-byte cut keeps the whole header chunk
  // and ends inside the next one.
  const std::vector<Case> cases = {
      {"empty", {}, LoadError::NotPng},
      {"another format", bmp, LoadError::NotPng},
      {"signature only", {good.begin(), good.begin() + 8}, LoadError::UndecodableImage},
      {"cut short", {good.begin(), good.begin() + 40}, LoadError::UndecodableImage},
      {"too wide", wide, LoadError::ImageTooLarge},
  };
  for (const auto& c : cases) {
    auto image = decode_png(c.bytes);
    ASSERT_FALSE(image) << c.name;
    EXPECT_EQ(image.error(), c.error) << c.name;
  }
}

}  // namespace
