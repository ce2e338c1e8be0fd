/*
 * Runs lossy UTF-8 decoding over a table of byte strings and compares the complete decoded text.
 * Bad input is never refused: each maximal bad part becomes one U+FFFD and decoding goes on with
 * the next byte.
 */
#include <engine/text/utf8.hpp>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using engine::text::decode_utf8_lossy;

struct Utf8Case {
  const char* name;
  // A view carries its own length, which lets a row hold a NUL byte that a plain literal would end
  // at.
  std::string_view bytes;
  std::u32string_view expected;
  // gtest finds this by argument-dependent lookup and prints the row name in place of raw,
  // possibly invalid bytes.
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class LossyUtf8 : public testing::TestWithParam<Utf8Case> {};

// A cut-off but so far valid sequence counts once, so E2 80 at the end gives one replacement. E0
// 80 AF gives three, because 80 may not follow E0 and each byte then stands alone.
TEST_P(LossyUtf8, DecodesWithOneReplacementPerMaximalBadSubpart) {
  EXPECT_EQ(decode_utf8_lossy(GetParam().bytes), GetParam().expected);
}

// \uFFFD is written out in each expectation so a wrong count shows.
INSTANTIATE_TEST_SUITE_P(
    Table, LossyUtf8,
    testing::Values(
        Utf8Case{"empty", "", U""}, Utf8Case{"ascii", "Hi 7", U"Hi 7"},
        Utf8Case{"every_length", "\xC3\x97\xE2\x80\xA2\xF0\x9F\x98\x80", U"\u00D7\u2022\U0001F600"},
        Utf8Case{"nul_is_a_character", std::string_view("a\0b", 3),
                 std::u32string_view(U"a\0b", 3)},
        Utf8Case{"stray_continuation",
                 "a\x80"
                 "b",
                 U"a\uFFFDb"},
        Utf8Case{"two_stray_continuations", "\x80\xBF", U"\uFFFD\uFFFD"},
        Utf8Case{"overlong_two_byte", "\xC0\xAF", U"\uFFFD\uFFFD"},
        Utf8Case{"overlong_three_byte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"above_max", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"invalid_lead", "\xF5\xFF", U"\uFFFD\uFFFD"},
        Utf8Case{"truncated_at_end", "ok\xE2\x80", U"ok\uFFFD"},
        Utf8Case{"truncated_then_ascii", "\xF0\x9F\x98z", U"\uFFFDz"},
        Utf8Case{"truncated_then_valid_lead", "\xE2\xC3\x97", U"\uFFFD\u00D7"},
        // The mixed example used by the Unicode standard for maximal subparts.
        Utf8Case{"standard_example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
                 U"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
