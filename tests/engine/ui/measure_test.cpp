// The fixed-width measurer the layout tests rely on for exact text sizes.
#include <limits>

#include <gtest/gtest.h>

#include "engine/ui/layout_fixture.hpp"

namespace {

using namespace engine::ui;

// An infinite width means the text is not limited at all.
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

TEST(FixedWidthMeasurer, LinesAndWrapping) {
  const struct {
    const char* name;
    const char* text;
    // Compared after scaling: at scale 2 "aa bb" is 100 wide, so a limit of 80 breaks it.
    float max_width;
    TextWrap wrap;
    float scale;
    Size want;
  } cases[] = {
      {"empty text has no lines", "", kNoLimit, TextWrap::Word, 1, {0, 0}},
      {"one line", "abc", kNoLimit, TextWrap::Word, 1, {30, 20}},
      {"a newline starts a line", "ab\ncde", kNoLimit, TextWrap::Word, 1, {30, 40}},
      {"a trailing newline adds an empty line", "ab\n", kNoLimit, TextWrap::Word, 1, {20, 40}},
      {"wraps at spaces to fit", "aaa bbb ccc", 70, TextWrap::Word, 1, {70, 40}},
      {"an exact fit stays on one line", "aaa bbb", 70, TextWrap::Word, 1, {70, 20}},
      {"a width a hair short of a fit still fits", "aaa bbb", 69.999f, TextWrap::Word, 1, {70, 20}},
      {"a word wider than the limit breaks between code points",
       "aaaaaaaa bb",
       50,
       TextWrap::Word,
       1,
       {50, 60}},
      {"zero width puts every code point on its own line",
       "aa b ccc",
       0,
       TextWrap::Word,
       1,
       {10, 120}},
      {"no-wrap text ignores the width", "aaa bbb", 30, TextWrap::None, 1, {70, 20}},
      {"code points count, not bytes",
       "\xc3\xa4\xc3\xb6\xc3\xbc",
       kNoLimit,
       TextWrap::Word,
       1,
       {30, 20}},
      {"the scale multiplies both sides", "ab", kNoLimit, TextWrap::Word, 2, {40, 40}},
      {"wrapping compares physical widths", "aa bb", 80, TextWrap::Word, 2, {40, 80}},
  };
  FixedWidthMeasurer measurer(10, 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle style;
    style.wrap = c.wrap;
    EXPECT_EQ(measurer.measure(c.text, style, c.max_width, c.scale), c.want);
  }
}

// With no advance (the layout's stand-in when the app has no measurer) text
// has no width, so it never needs a break, whatever the width allowed.
TEST(FixedWidthMeasurer, TextOfNoAdvanceKeepsItsLines) {
  // The negative width matters most here: even a width of 0 is greater than -5, so comparing
  // widths alone would ask for a break. Height still counts, at 20 for each line.
  const struct {
    const char* name;
    const char* text;
    float max_width;
    Size want;
  } cases[] = {
      {"words that would wrap stay on one line", "aaa bbb ccc", 20, {0, 20}},
      {"a long word at no width", "aaaaaaaa", 0, {0, 20}},
      {"a width below zero", "aa bb", -5, {0, 20}},
      {"newlines still start lines", "aa\nbb cc", 10, {0, 40}},
  };
  FixedWidthMeasurer measurer(0, 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(measurer.measure(c.text, TextStyle{}, c.max_width, 1), c.want);
  }
}

TEST(FixedWidthMeasurer, NothingPastWhatCanBeSeenCounts) {
  // A line counts if it starts above the visible height: with 50, lines start at 0, 20 and 40, and
  // the one at 60 is dropped, giving 60. With 40, a line starting exactly at 40 is dropped as
  // well. Across, the code point that crosses the edge is still counted whole, so 45 gives 50.
  const struct {
    const char* name;
    const char* text;
    float max_width;
    TextWrap wrap;
    Size visible;
    Size want;
  } cases[] = {
      {"lines starting below the visible height are left out",
       "a\nb\nc\nd",
       kNoLimit,
       TextWrap::Word,
       {kNoLimit, 50},
       {10, 60}},
      {"a wrapped word too", "aaaaaaaaaa", 20, TextWrap::Word, {kNoLimit, 40}, {20, 40}},
      {"one line is always kept", "a\nb", kNoLimit, TextWrap::Word, {kNoLimit, 0}, {10, 20}},
      {"a line counts no further than the visible width",
       "aaaaaaaaaa",
       kNoLimit,
       TextWrap::None,
       {45, kNoLimit},
       {50, 20}},
      {"a wrapping text without a width wraps at the visible width",
       "aaa bbb ccc",
       kNoLimit,
       TextWrap::Word,
       {45, kNoLimit},
       {30, 60}},
      {"a text inside the bounds is measured whole",
       "aa bb",
       kNoLimit,
       TextWrap::Word,
       {100, 100},
       {50, 20}},
  };
  FixedWidthMeasurer measurer(10, 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextStyle style;
    style.wrap = c.wrap;
    // The visible bounds travel in the style, apart from max_width, which can stay infinite while
    // they still cut the text or make it wrap.
    style.visible = c.visible;
    EXPECT_EQ(measurer.measure(c.text, style, c.max_width, 1), c.want);
  }
}

}  // namespace
