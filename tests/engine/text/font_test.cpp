/*
 * Loads fonts from files and bytes, then checks the glyph lookup, shaping, metrics and rasterizing
 * built on them. A character becomes a glyph index, which shape returns with advances and
 * rasterize turns into pixels. Failures come back as a FontError inside std::expected, so tests
 * either compare error() or unwrap with value(), which throws and fails the test if the call did
 * not succeed. Paths are relative, so the tests must run from the directory that holds assets.
 */
#include <engine/text/font.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "fonts_fixture.hpp"

namespace {

using engine::text::Font;
using engine::text::FontError;
using text_test::bold_face;
using text_test::regular_face;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts pixels that are not zero, so a faint grey edge weighs as much as a solid one.
std::size_t ink(const engine::text::GlyphBitmap& bitmap) {
  return static_cast<std::size_t>(
      std::count_if(bitmap.pixels.begin(), bitmap.pixels.end(), [](auto p) { return p != 0; }));
}

TEST(FontLoading, RejectsWhatIsNotAFont) {
  auto truncated = file_bytes("assets/fonts/ui-regular.ttf");
  // Keeps the 12-byte header and three 16-byte table records of the TrueType file, so it starts
  // like a font but its tables are missing.
  truncated.resize(64);
  struct Case {
    const char* name;
    std::expected<Font, FontError> result;
    FontError error;
  };
  Case cases[] = {
      {"missing file", Font::load_file("assets/fonts/no-such-font.ttf"), FontError::FileUnreadable},
      {"no bytes", Font::load_bytes({}), FontError::InvalidFont},
      {"text bytes", Font::load_bytes({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}),
       FontError::InvalidFont},
      {"cut-off font", Font::load_bytes(truncated), FontError::InvalidFont},
  };
  for (auto& c : cases) {
    ASSERT_FALSE(c.result.has_value()) << c.name;
    EXPECT_EQ(c.result.error(), c.error) << c.name;
    EXPECT_FALSE(engine::text::message(c.error).empty());
  }
}

TEST(FontLoading, BytesAndFileGiveTheSameFaceWithDistinctIds) {
  auto from_file = Font::load_file("assets/fonts/ui-regular.ttf");
  auto from_bytes = Font::load_bytes(file_bytes("assets/fonts/ui-regular.ttf"));
  ASSERT_TRUE(from_file && from_bytes);
  // Ids belong to a loaded object, not to the file's contents. The glyph atlas puts them in its
  // keys, so two loads never share entries.
  EXPECT_NE(from_file->id(), from_bytes->id());
  EXPECT_NE(from_file->id(), 0u);
  EXPECT_EQ(from_file->glyph_index(U'Q'), from_bytes->glyph_index(U'Q'));

  const auto id = from_file->id();
  Font moved = std::move(*from_file);
  // A move must keep the id, or keys made before it would no longer match the font.
  EXPECT_EQ(moved.id(), id);
}

TEST(FontLoading, DefaultFontIsDejaVuSans) {
  const auto font = engine::text::default_font();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font, engine::text::default_font());  // loaded once
  ASSERT_NE(regular_face(), nullptr);
  for (char32_t c : std::u32string_view(U"Ag\u2022\u00D7")) {
    // Glyph indices are specific to a font file, so equal ones for several characters point to the
    // same face.
    EXPECT_EQ(font->glyph_index(c), regular_face()->glyph_index(c));
  }
}

// The client writes these marks in labels and menus; a face without them
// would draw empty boxes.
TEST(FontGlyphs, UiMarksHaveRealGlyphsInBothFaces) {
  for (const auto& face : {bold_face(), regular_face()}) {
    ASSERT_NE(face, nullptr);
    for (char32_t c : std::u32string_view(U"\u2022\u2014\u2212\u00B7\u00D7")) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c));
      const auto glyph = face->glyph_index(c);
      // Index 0 is the glyph a font shows for characters it lacks.
      EXPECT_NE(glyph, 0u);
      const auto shaped = face->shape(std::u32string(1, c), 11);
      ASSERT_TRUE(shaped && shaped->size() == 1);
      EXPECT_EQ(shaped->front().glyph, glyph);
      const auto bitmap = face->rasterize(glyph, 11, false, true);
      ASSERT_TRUE(bitmap);
      EXPECT_GT(ink(*bitmap), 0u);
    }
    // A private-use code point shows that a missing glyph is noticed.
    EXPECT_EQ(face->glyph_index(U'\U000F0000'), 0u);
  }
}

TEST(FontSizes, UnusableSizesAreRefusedEverywhere) {
  const auto face = regular_face();
  ASSERT_NE(face, nullptr);
  // NaN fails every comparison, so a test for size <= 0 alone would let it through. The last two
  // are finite and positive, yet far too large and too small to draw.
  const float sizes[] = {
      0.0F,  -3.0F, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
      1e30F, 1e-9F};
  const auto glyph = face->glyph_index(U'a');
  for (float size : sizes) {
    SCOPED_TRACE(size);
    EXPECT_EQ(face->metrics(size).error(), FontError::BadSize);
    EXPECT_EQ(face->shape(U"a", size).error(), FontError::BadSize);
    EXPECT_EQ(face->rasterize(glyph, size, false, true).error(), FontError::BadSize);
  }
  EXPECT_TRUE(face->shape(U"a", 11.5F));  // fractional sizes are fine
}

TEST(FontSizes, SwitchingSizesRescalesAdvancesAndMetrics) {
  const auto face = regular_face();
  ASSERT_NE(face, nullptr);
  auto width = [&](float size) {
    // Shapes anew on each call, so the sum reflects the size given and whatever the face kept from
    // the call before.
    const auto shaped = face->shape(U"Hamburgefonts", size).value();
    float w = 0;
    for (const auto& g : shaped) w += g.x_advance;
    return w;
  };
  const float at_11 = width(11);
  const float at_22 = width(22);
  EXPECT_NEAR(at_22, 2 * at_11, 0.05F * at_11);
  // Compared exactly: going from 11 to 22 and back must give the very same sum.
  EXPECT_EQ(width(11), at_11);  // no advances cached from the other size

  const auto small = face->metrics(11).value();
  const auto large = face->metrics(44).value();
  EXPECT_GT(small.ascent, 0);
  // Descent is a positive distance below the baseline, which is why it is added to the ascent
  // below.
  EXPECT_GT(small.descent, 0);
  EXPECT_GE(small.line_height, small.ascent + small.descent - 0.01F);
  // 44 is four times 11; the 5% margin allows for rounding at the small size.
  EXPECT_NEAR(large.line_height, 4 * small.line_height, 0.05F * large.line_height);
}

TEST(FontRaster, SmoothingEmboldeningAndBadGlyphs) {
  const auto face = bold_face();
  ASSERT_NE(face, nullptr);
  const auto glyph = face->glyph_index(U'O');
  const auto smooth = face->rasterize(glyph, 24, false, true).value();
  const auto hard = face->rasterize(glyph, 24, false, false).value();
  const auto heavy = face->rasterize(glyph, 24, true, true).value();

  auto has_grey = [](const auto& b) {
    // Grey means strictly between 0 and 255, the values that only smoothing produces.
    return std::any_of(b.pixels.begin(), b.pixels.end(), [](auto p) { return p != 0 && p != 255; });
  };
  EXPECT_TRUE(has_grey(smooth));
  EXPECT_FALSE(has_grey(hard));
  // An empty bitmap would pass the check for no grey as well, so the image must also have ink.
  EXPECT_GT(ink(hard), 0u);
  EXPECT_GT(heavy.width, smooth.width);
  EXPECT_GT(ink(heavy), ink(smooth));

  const auto space = face->rasterize(face->glyph_index(U' '), 24, false, true).value();
  // A space is a success with an empty image, unlike the index below, which lies beyond the 65,535
  // a TrueType font can hold.
  EXPECT_EQ(space.width * space.height, 0u);
  EXPECT_EQ(face->rasterize(1'000'000, 24, false, true).error(), FontError::BadGlyph);
}

}  // namespace
