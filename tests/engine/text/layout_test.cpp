/*
 * Checks text layout mostly by comparing one layout with another, so the expected widths and line
 * heights come from the loaded face and not from stored pixel counts. The fixture first makes sure
 * the bold face loaded, then style() builds a style on it, and width_of() and line_height() supply
 * the measures that size boxes and expectations. Glyph indices in the checks run over the whole
 * layout, across lines, and skip characters that get no glyph, such as newlines and spaces dropped
 * at a wrap. A change of font file can therefore move the results without breaking the tests, as
 * long as the letters keep similar proportions.
 */
#include <engine/text/layout.hpp>
#include <engine/text/measurer.hpp>
#include <engine/text/utf8.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fonts_fixture.hpp"

namespace {

using namespace engine::text;

constexpr float size_11 = 11.0F;

class TextLayoutTest : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the helpers below can dereference the
  // face without checking it again.
  void SetUp() override { ASSERT_NE(text_test::bold_face(), nullptr); }

  static TextStyle style(Justify justify = Justify::Left,
                         LineBreak line_break = LineBreak::WordWrap) {
    TextStyle s;
    s.font = text_test::bold_face();
    s.size = size_11;
    s.weight = FontWeight::Bold;
    s.justify = justify;
    s.line_break = line_break;
    return s;
  }
  // Passes no box, so nothing wraps and the result is the natural width of the text. Tests use it
  // to build boxes that fit a given piece of text exactly.
  static float width_of(std::string_view text) { return layout_text(text, style()).size.width; }
  static float line_height() { return text_test::bold_face()->metrics(size_11)->line_height; }
  static std::vector<std::uint32_t> glyphs_per_line(const TextLayout& layout) {
    std::vector<std::uint32_t> counts;
    for (const auto& line : layout.lines) counts.push_back(line.glyph_count);
    return counts;
  }
};

TEST_F(TextLayoutTest, SameInputGivesTheSameLayoutAndMeasure) {
  const std::string text = "Welcome to Velmoran.\nYou see a sword \u00D7 3.";
  const auto a = layout_text(text, style(), 120.0F);
  const auto b = layout_text(text, style(), 120.0F);
  ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
  // Positions are compared with EXPECT_EQ, not with a float tolerance: equal input has to give
  // identical values, and the measurer has to return exactly the size the layout reports.
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    EXPECT_EQ(a.glyphs[i].key, b.glyphs[i].key);
    EXPECT_EQ(a.glyphs[i].x, b.glyphs[i].x);
    EXPECT_EQ(a.glyphs[i].y, b.glyphs[i].y);
  }
  EXPECT_EQ(a.size, b.size);
  EXPECT_EQ(TextMeasurer{}.measure(text, style(), 120.0F), a.size);
}

TEST_F(TextLayoutTest, ExplicitLineBreaks) {
  struct Case {
    std::string_view text;
    std::size_t lines;
  };
  // The line count is the number of newlines plus one, except that empty text has no lines at all.
  // A trailing newline opens one more, empty line, so "ab\n" has two and is two line heights tall.
  const Case cases[] = {{"", 0}, {"ab", 1}, {"ab\ncd", 2}, {"ab\n", 2}, {"\n\n", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto layout = layout_text(c.text, style());
    ASSERT_EQ(layout.lines.size(), c.lines);
    EXPECT_FLOAT_EQ(layout.size.height, static_cast<float>(c.lines) * line_height());
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
      EXPECT_FLOAT_EQ(layout.lines[i].top, static_cast<float>(i) * line_height());
    }
  }
  const auto two = layout_text("ab\ncd", style());
  // The newline has no glyph, so the glyphs are a, b, c, d and index 2 is the c that starts the
  // second line.
  EXPECT_FLOAT_EQ(two.glyphs[2].y - two.glyphs[0].y, line_height());
  EXPECT_EQ(two.glyphs[2].x, two.glyphs[0].x);
  EXPECT_EQ(layout_text("", style()).size, Size{});
}

TEST_F(TextLayoutTest, WordWrapBreaksAtSpacesAndDropsTheSpaceAtTheBreak) {
  const std::string text = "alpha beta gamma";
  // The box is exactly as wide as the first two words, so the test also requires that a line equal
  // to the box width still fits.
  const float box = width_of("alpha beta");
  const auto wrapped = layout_text(text, style(), box);
  // "alpha beta" gives 10 glyphs, its inner space included, and "gamma" gives 5. That is 15 glyphs
  // for 16 characters, because the space at the break is dropped. Glyph 10 is therefore the g that
  // opens the second line.
  EXPECT_EQ(glyphs_per_line(wrapped), (std::vector<std::uint32_t>{10, 5}));
  EXPECT_FLOAT_EQ(wrapped.lines[0].width, box);
  EXPECT_FLOAT_EQ(wrapped.lines[1].width, width_of("gamma"));
  EXPECT_FLOAT_EQ(wrapped.size.width, box);
  EXPECT_EQ(wrapped.glyphs[10].line, 1u);
  EXPECT_FLOAT_EQ(wrapped.glyphs[10].x, 0.0F);

  const auto unwrapped = layout_text(text, style(Justify::Left, LineBreak::NoWrap), box);
  EXPECT_EQ(unwrapped.lines.size(), 1u);
  EXPECT_GT(unwrapped.size.width, box);

  // A text set in a box of exactly its own measured width stays on one line.
  const float own = width_of(text);
  EXPECT_EQ(layout_text(text, style(), own).lines.size(), 1u);
}

TEST_F(TextLayoutTest, OverlongWordsBreakBetweenGlyphs) {
  struct Case {
    const char* name;
    std::string_view text;
    float box;
    std::vector<std::uint32_t> glyphs_per_line;
  };
  // The counts rest on the letter widths of the face: "efgh" has to fit in the width of "abcd".
  // After "hi" the long word starts on a line of its own before it is split, which gives 2, 4, 4,
  // 2.
  const float four = width_of("abcd");
  const Case cases[] = {
      {"alone", "abcdefghij", four, {4, 4, 2}},
      {"after a short word", "hi abcdefghij", four, {2, 4, 4, 2}},
      {"zero width keeps one glyph per line", "abc de", 0.0F, {1, 1, 1, 1, 1}},
      {"negative width counts as zero", "ab", -50.0F, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto layout = layout_text(c.text, style(), c.box);
    EXPECT_EQ(glyphs_per_line(layout), c.glyphs_per_line);
    // Boxes of zero or negative width are left out of this check, since each line there still
    // holds one glyph, which is wider than the box.
    for (std::size_t i = 0; c.box > 0 && i < layout.lines.size(); ++i) {
      EXPECT_LE(layout.lines[i].width, c.box);
    }
  }
}

TEST_F(TextLayoutTest, TrailingSpacesCountOnlyAtTheEndOfAParagraph) {
  EXPECT_GT(width_of("ab  "), width_of("ab"));
  const auto paragraph_end = layout_text("ab  \ncd", style());
  // Both spaces before the newline stay in the line as glyphs and add to its width, unlike spaces
  // at a wrap.
  EXPECT_EQ(paragraph_end.lines[0].glyph_count, 4u);
  EXPECT_FLOAT_EQ(paragraph_end.lines[0].width, width_of("ab  "));

  // One pixel less than "ab  c" needs forces the c onto the next line. Both spaces go at that
  // break, not just one, so each line is left with two glyphs.
  const auto wrapped = layout_text("ab  cd", style(), width_of("ab  c") - 1);
  EXPECT_EQ(glyphs_per_line(wrapped), (std::vector<std::uint32_t>{2, 2}));
  EXPECT_FLOAT_EQ(wrapped.lines[0].width, width_of("ab"));
}

// The slack is the box width minus the line width: Left adds none of it to x, Center half and
// Right all of it. Each line has its own slack, so the short line moves further than the long one.
TEST_F(TextLayoutTest, JustificationOffsetsByTheSlack) {
  const std::string text = "ab\nabcdef";
  const float short_line = width_of("ab");
  const float long_line = width_of("abcdef");
  struct Case {
    Justify justify;
    std::optional<float> box;
    float short_x;
    float long_x;
  };
  const Case cases[] = {
      {Justify::Left, 200.0F, 0.0F, 0.0F},
      {Justify::Center, 200.0F, (200.0F - short_line) / 2, (200.0F - long_line) / 2},
      {Justify::Right, 200.0F, 200.0F - short_line, 200.0F - long_line},
      // Without a box, lines align within the widest line.
      {Justify::Center, std::nullopt, (long_line - short_line) / 2, 0.0F},
      {Justify::Right, std::nullopt, long_line - short_line, 0.0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.justify));
    const auto layout = layout_text(text, style(c.justify), c.box);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_FLOAT_EQ(layout.lines[0].x, c.short_x);
    EXPECT_FLOAT_EQ(layout.lines[1].x, c.long_x);
    // Glyph positions already include the offset of their line. Glyph 2 is the first one of
    // "abcdef".
    EXPECT_FLOAT_EQ(layout.glyphs[0].x, c.short_x);
    EXPECT_FLOAT_EQ(layout.glyphs[2].x, c.long_x);
    // The reported size is that of the widest line even in a box of 200, so justification never
    // widens it.
    EXPECT_FLOAT_EQ(layout.size.width, long_line);
  }
}

TEST_F(TextLayoutTest, LineHeightOverride) {
  auto s = style();
  s.line_height = 13.0F;
  const auto layout = layout_text("a\nb\nc", s);
  ASSERT_EQ(layout.lines.size(), 3u);
  // Three lines of 13 make 39, and the third line starts after two of them, at 26.
  EXPECT_FLOAT_EQ(layout.size.height, 39.0F);
  EXPECT_FLOAT_EQ(layout.lines[2].top, 26.0F);
  EXPECT_FLOAT_EQ(layout.glyphs[2].y - layout.glyphs[1].y, 13.0F);
  // The baseline sits at the same place inside every line, below the ascent.
  EXPECT_FLOAT_EQ(layout.lines[2].baseline - layout.lines[2].top, layout.lines[0].baseline);
  EXPECT_GT(layout.lines[0].baseline, text_test::bold_face()->metrics(size_11)->ascent - 1);

  // A height that is not a number or is negative falls back to the line height of the face, so two
  // lines are again twice that value.
  for (float unusable : {std::numeric_limits<float>::quiet_NaN(), -4.0F}) {
    s.line_height = unusable;
    EXPECT_FLOAT_EQ(layout_text("a\nb", s).size.height, 2 * line_height());
  }
}

TEST_F(TextLayoutTest, OnlyWeightsAbove700AreEmboldened) {
  const std::string text = "Hello";
  auto s = style();
  // Changes the weight in the shared style s and leaves the font alone, so differences between the
  // three layouts come from the weight.
  auto layout_at = [&](FontWeight w) {
    s.weight = w;
    return layout_text(text, s);
  };
  const auto normal = layout_at(FontWeight::Normal);
  const auto bold = layout_at(FontWeight::Bold);
  const auto extra = layout_at(FontWeight::ExtraBold);
  EXPECT_EQ(normal.size, bold.size);
  EXPECT_EQ(normal.glyphs[1].key, bold.glyphs[1].key);
  EXPECT_FALSE(bold.glyphs[1].key.emboldened);
  EXPECT_TRUE(extra.glyphs[1].key.emboldened);
  // Each of the five letters of "Hello" advances further by the embolden strength, so the whole
  // line grows by five times that amount.
  EXPECT_NEAR(extra.size.width - bold.size.width, 5 * embolden_strength(size_11), 1e-3);
}

TEST_F(TextLayoutTest, KerningComesFromTheFace) {
  // Letters set one at a time have no neighbour to kern with, so a narrower "AV" shows that the
  // pair adjustment was applied.
  EXPECT_LT(width_of("AV"), width_of("A") + width_of("V"));
}

TEST_F(TextLayoutTest, InvalidUtf8IsSetWithReplacementGlyphs) {
  const auto layout = layout_text("ok \xFF\xC3 \xE2\x80", style());
  ASSERT_EQ(layout.glyphs.size(), 7u);  // o k space FFFD FFFD space FFFD
  const auto replacement = text_test::bold_face()->glyph_index(replacement_character);
  // Index 0 is the missing-glyph entry of a TrueType font, so this makes sure that the face really
  // has a glyph for the replacement character.
  EXPECT_NE(replacement, 0u);
  EXPECT_EQ(layout.glyphs[3].key.glyph, replacement);
}

// A text far longer than can be seen: what is kept is exactly what the
// whole layout shows there, and no more.
TEST_F(TextLayoutTest, OnlyWhatCanBeSeenIsLaidOut) {
  std::string words;
  while (words.size() < 20000) words += "the wolves came down from the northern hills ";
  const std::string unbroken(20000, 'w');
  struct Case {
    const char* name;
    // Held by reference, so the strings have to outlive the table.
    const std::string& text;
    LineBreak line_break;
    std::optional<float> box;
    std::optional<float> visible_width;
    std::optional<float> visible_height;
    std::size_t lines;
    // The box of the whole layout that shows the same lines.
    std::optional<float> same_as_box;
    bool cut = false;
  };
  // Visible heights are given in line heights. A line that is partly visible counts as a whole
  // one: 59.5 lines keep 60 and 10.5 keep 11, while a height of zero still keeps one.
  const float lh = line_height();
  const Case cases[] = {
      // Sixty lines need more than the first piece shaped.
      {"wrapped words, sixty lines high",
       words,
       LineBreak::WordWrap,
       200.0F,
       {},
       59.5F * lh,
       60,
       200.0F},
      {"one word wrapped between glyphs",
       unbroken,
       LineBreak::WordWrap,
       200.0F,
       {},
       60 * lh,
       60,
       200.0F},
      {"one line cut at the visible width",
       unbroken,
       LineBreak::NoWrap,
       {},
       300.0F,
       {},
       1,
       {},
       true},
      {"wrapped at the visible width, box or no box",
       words,
       LineBreak::WordWrap,
       {},
       300.0F,
       10.5F * lh,
       11,
       300.0F},
      {"a height of nothing keeps one line",
       words,
       LineBreak::WordWrap,
       200.0F,
       {},
       0.0F,
       1,
       200.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bounded_style = style(Justify::Left, c.line_break);
    bounded_style.visible_width = c.visible_width;
    bounded_style.visible_height = c.visible_height;
    const auto bounded = layout_text(c.text, bounded_style, c.box);
    // The reference layout has no visible bounds. When the bounded one wraps at its visible width,
    // same_as_box gives the reference that width as its box, so both break at the same places.
    const auto whole = layout_text(c.text, style(Justify::Left, c.line_break), c.same_as_box);
    ASSERT_EQ(bounded.lines.size(), c.lines);
    EXPECT_FLOAT_EQ(bounded.size.height, static_cast<float>(c.lines) * lh);
    // Has to stop the test on failure, because the loop below indexes the whole layout with the
    // bounded glyph count.
    ASSERT_LE(bounded.glyphs.size(), whole.glyphs.size());
    for (std::size_t i = 0; i < bounded.glyphs.size(); ++i) {
      ASSERT_EQ(bounded.glyphs[i].key, whole.glyphs[i].key) << i;
      ASSERT_FLOAT_EQ(bounded.glyphs[i].x, whole.glyphs[i].x) << i;
      ASSERT_FLOAT_EQ(bounded.glyphs[i].y, whole.glyphs[i].y) << i;
    }
    for (std::size_t l = 0; l < c.lines; ++l) {
      const LineInfo& line = bounded.lines[l];
      // A cut line is shorter than the same line in the whole layout, so it is held to a range
      // instead: from 300 up to, but not including, 322 for the one case that sets cut.
      if (c.cut) {
        // Cut after the first glyph that reaches the edge.
        EXPECT_GE(line.width, *c.visible_width);
        EXPECT_LT(line.width, *c.visible_width + 2 * size_11);
      } else {
        EXPECT_EQ(line.glyph_count, whole.lines[l].glyph_count);
        EXPECT_FLOAT_EQ(line.width, whole.lines[l].width);
      }
    }
  }
  // Bounds beyond the text change nothing.
  auto roomy = style();
  roomy.visible_width = 1000.0F;
  roomy.visible_height = 1000.0F;
  const std::string short_text = "Welcome to Velmoran.\nYou see a sword.";
  EXPECT_EQ(layout_text(short_text, roomy, 120.0F).size,
            layout_text(short_text, style(), 120.0F).size);
}

TEST_F(TextLayoutTest, MissingFontOrUnusableSizeGivesAnEmptyLayout) {
  auto s = style();
  s.font = nullptr;
  const auto with_default = layout_text("Hi", s);
  EXPECT_EQ(with_default.font, default_font());
  EXPECT_EQ(with_default.glyphs.size(), 2u);
  EXPECT_EQ(with_default.glyphs[0].key.font, default_font()->id());

  // Restores the font, so that the size alone is what empties the layout.
  s = style();
  for (float size : {0.0F, std::numeric_limits<float>::quiet_NaN(), 1e9F}) {
    s.size = size;
    const auto layout = layout_text("Hi", s);
    EXPECT_TRUE(layout.glyphs.empty());
    EXPECT_TRUE(layout.lines.empty());
    EXPECT_EQ(layout.size, Size{});
  }
}

}  // namespace
