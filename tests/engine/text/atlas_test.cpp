/*
 * Fills a GlyphAtlas with real glyphs and checks its caching, packing, upload tracking and errors.
 * A GlyphKey names one image of one font; glyph returns its place, drawing it into a page when the
 * key is new, while find only looks it up. Writing to a page grows its dirty rectangle, and
 * mark_uploaded clears it, so the tests use a clean page as proof that nothing was drawn.
 */
#include <engine/text/atlas.hpp>

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fonts_fixture.hpp"

namespace {

using namespace engine::text;

// Maps the character to the font's glyph index first, since keys hold indices, not characters. The
// weight only decides whether the key is emboldened.
GlyphKey key_for(const Font& font, char32_t c, float size, bool antialias = true,
                 FontWeight weight = FontWeight::Normal) {
  return GlyphKey::make(font.id(), font.glyph_index(c), size, weight, antialias);
}

// Rectangles must not touch: one empty pixel separates neighbours.
bool apart(const AtlasRect& a, const AtlasRect& b) {
  // The strict comparison demands the gap: a rectangle at x 1 with width 5 ends before 6, so a
  // neighbour at 6 fails and one at 7 passes. A gap on either axis is enough.
  return a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y || b.y + b.height < a.y;
}

bool contains(const AtlasRect& outer, const AtlasRect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

TEST(GlyphAtlas, CachesEachKeyOnce) {
  const auto font = text_test::bold_face();
  ASSERT_NE(font, nullptr);
  GlyphAtlas atlas;
  const auto key = key_for(*font, U'W', 11);
  EXPECT_FALSE(atlas.find(key));
  const auto first = atlas.glyph(*font, key);
  ASSERT_TRUE(first);
  // Clears the whole-page mark and the first draw, so that any later write would show up as dirty.
  atlas.mark_uploaded(0);

  const auto second = atlas.glyph(*font, key);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(atlas.find(key), *first);
  EXPECT_FALSE(atlas.page(0).dirty);  // nothing was written again

  // Weights 400 and 700 draw the same pixels; the other switches do not.
  EXPECT_EQ(*atlas.glyph(*font, key_for(*font, U'W', 11, true, FontWeight::Bold)), *first);
  // One key without smoothing, one of another size and one heavy enough to be emboldened; each
  // needs its own image.
  const GlyphKey others[] = {key_for(*font, U'W', 11, false), key_for(*font, U'W', 12),
                             key_for(*font, U'W', 11, true, FontWeight::ExtraBold)};
  for (const auto& other : others) {
    const auto entry = atlas.glyph(*font, other);
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->rect, first->rect);
  }
}

TEST(GlyphAtlas, PacksWithoutOverlapAcrossPages) {
  const auto font = text_test::bold_face();
  ASSERT_NE(font, nullptr);
  GlyphAtlas atlas(64);  // small pages, so the glyphs below need several
  std::map<GlyphKey, AtlasGlyph> placed;
  for (float size : {6.0F, 11.0F, 23.5F}) {
    for (bool aa : {true, false}) {
      // Starts after the space, whose image is empty and would take no room.
      for (char32_t c = U'!'; c <= U'~'; ++c) {
        const auto key = key_for(*font, c, size, aa);
        const auto entry = atlas.glyph(*font, key);
        ASSERT_TRUE(entry) << static_cast<char>(c);
        placed[key] = *entry;
      }
    }
  }
  ASSERT_GT(atlas.page_count(), 2u);

  std::vector<std::vector<AtlasRect>> by_page(atlas.page_count());
  // Runs after all glyphs are placed, so an early image overwritten by a later one is caught too.
  for (const auto& [key, entry] : placed) {
    ASSERT_LT(entry.page, atlas.page_count());
    const AtlasPage& page = atlas.page(entry.page);
    // Leaves a border of one pixel: on a page of 64, glyphs may use pixels 1 to 62.
    EXPECT_TRUE(contains({1, 1, page.size - 2, page.size - 2}, entry.rect));
    // The page holds exactly the glyph's own image.
    const auto bitmap =
        font->rasterize(key.glyph, key.size(), key.emboldened, key.antialias).value();
    ASSERT_EQ(bitmap.width, entry.rect.width);
    ASSERT_EQ(bitmap.height, entry.rect.height);
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
      for (std::uint32_t x = 0; x < bitmap.width; ++x) {
        // Both images are stored row by row, but a page row is page.size long and a bitmap row
        // only bitmap.width.
        ASSERT_EQ(page.pixels[(entry.rect.y + y) * page.size + entry.rect.x + x],
                  bitmap.pixels[y * bitmap.width + x]);
      }
    }
    // Compares with the rectangles already seen on this page, which covers each pair once.
    for (const auto& other : by_page[entry.page]) {
      EXPECT_TRUE(apart(entry.rect, other));
    }
    by_page[entry.page].push_back(entry.rect);
  }
}

TEST(GlyphAtlas, DirtyRectCoversWhatChangedSinceUpload) {
  const auto font = text_test::regular_face();
  ASSERT_NE(font, nullptr);
  GlyphAtlas atlas(128);
  ASSERT_EQ(atlas.page_count(), 1u);
  EXPECT_EQ(atlas.page(0).dirty, (AtlasRect{0, 0, 128, 128}));  // a new page goes up whole
  atlas.mark_uploaded(0);

  const auto space = atlas.glyph(*font, key_for(*font, U' ', 11));
  ASSERT_TRUE(space);
  // A blank glyph is a valid entry with no area, so it leaves the page clean.
  EXPECT_EQ(space->rect.width * space->rect.height, 0u);
  EXPECT_FALSE(atlas.page(0).dirty);

  const auto a = atlas.glyph(*font, key_for(*font, U'a', 11)).value();
  EXPECT_EQ(atlas.page(0).dirty, a.rect);
  const auto b = atlas.glyph(*font, key_for(*font, U'\u2014', 30)).value();
  ASSERT_TRUE(atlas.page(0).dirty);
  // One rectangle has to cover both changes, so it may include untouched pixels between them;
  // hence containment, not equality.
  EXPECT_TRUE(contains(*atlas.page(0).dirty, a.rect));
  EXPECT_TRUE(contains(*atlas.page(0).dirty, b.rect));
}

TEST(GlyphAtlas, Errors) {
  const auto bold = text_test::bold_face();
  const auto regular = text_test::regular_face();
  ASSERT_TRUE(bold && regular);
  // With the border, a page of 16 leaves 14 by 14 pixels, too few for the M at size 40.
  GlyphAtlas atlas(16);
  struct Case {
    const char* name;
    const Font& font;
    GlyphKey key;
    AtlasError error;
  };
  // The hand-made key shows the unit of the size field, 64ths: size 11 is stored as 704.
  const Case cases[] = {
      {"key of another font", *regular, key_for(*bold, U'a', 11), AtlasError::WrongFont},
      {"larger than a page", *bold, key_for(*bold, U'M', 40), AtlasError::GlyphTooLarge},
      {"glyph outside the font", *bold, GlyphKey{bold->id(), 9'999'999, 11 * 64, false, true},
       AtlasError::RasterFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = atlas.glyph(c.font, c.key);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.error);
    // A failure leaves no entry behind, and the count below shows that it adds no page.
    EXPECT_FALSE(atlas.find(c.key));
  }
  EXPECT_EQ(atlas.page_count(), 1u);
}

}  // namespace
