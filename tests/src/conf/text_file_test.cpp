/*
 * Checks UTF-8 validation on byte strings, then the file readers that return a text or refuse it.
 * One reader reports each failure as an empty optional, while the one with a size limit tells a
 * file that is too large from one that can't be read as text.
 */
#include "conf/text_file.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

using conf::text_file::is_utf8;
using conf::text_file::read_utf8;

struct Utf8Case {
  const char* name;
  // A string built from a plain literal stops at its first zero byte, so a case containing one
  // would need an explicit length.
  std::string bytes;
  bool valid;
};

TEST(TextFile, RecognisesWellFormedUtf8) {
  // The refused cases sit at the edges of the encoding. C0 80 would decode to U+0000, which fits
  // in one byte; ED A0 80 is U+D800, the first surrogate; F4 90 80 80 is U+110000, one past the
  // highest code point. The split literal keeps the letter b from being read as another hex digit.
  const Utf8Case cases[] = {
      {"empty", "", true},
      {"ascii", "server_address: a:1\n", true},
      {"two bytes", "\xC3\xA9", true},
      {"three bytes", "\xE2\x80\x94", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"overlong two bytes", "\xC0\x80", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
      {"lone continuation",
       "a\x80"
       "b",
       false},
      {"truncated at the end", "ok\xE2\x80", false},
      {"bad continuation", "\xE2\x28\xA1", false},
      {"latin-1 text", "caf\xE9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_utf8(c.bytes), c.valid) << c.name;
}

TEST(TextFile, ReadsWholeTextAndRefusesWhatIsNotText) {
  support::TempDir dir;
  const std::string big(100'000, 'x');  // longer than one read
  support::write_file(dir / "big.txt", big);
  // E9 announces a sequence of three bytes, but the text ends there.
  support::write_file(dir / "latin1.txt", "caf\xE9");

  EXPECT_EQ(read_utf8(dir / "big.txt"), big);
  EXPECT_EQ(read_utf8(dir / "missing.txt"), std::nullopt);
  EXPECT_EQ(read_utf8(dir / "latin1.txt"), std::nullopt);
  EXPECT_EQ(read_utf8(dir.path()), std::nullopt) << "a folder is not a readable file";
}

TEST(TextFile, RefusesFilesOverTheLimitWithoutReadingThemWhole) {
  using conf::text_file::read_utf8_at_most;
  using conf::text_file::ReadFailure;
  support::TempDir dir;
  support::write_file(dir / "ten.txt", "0123456789");
  support::write_file(dir / "latin1.txt", "caf\xE9");
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::size_t limit;
    std::expected<std::string, ReadFailure> expected;
  };
  // The limit is inclusive: ten bytes pass at 10 and fail at 9. The device never ends, so that row
  // can only finish if reading stops soon after the limit. The Latin-1 file has four bytes, well
  // below its limit, so its encoding is what refuses it.
  const Case cases[] = {
      {"under the limit", dir / "ten.txt", 11, "0123456789"},
      {"at the limit", dir / "ten.txt", 10, "0123456789"},
      {"over the limit", dir / "ten.txt", 9, std::unexpected(ReadFailure::TooLarge)},
      {"empty limit", dir / "ten.txt", 0, std::unexpected(ReadFailure::TooLarge)},
      {"endless device", "/dev/zero", 100'000, std::unexpected(ReadFailure::TooLarge)},
      {"missing", dir / "missing.txt", 100, std::unexpected(ReadFailure::Unreadable)},
      {"not UTF-8", dir / "latin1.txt", 100, std::unexpected(ReadFailure::Unreadable)},
      {"a folder", dir.path(), 100, std::unexpected(ReadFailure::Unreadable)},
  };
  for (const auto& c : cases) EXPECT_EQ(read_utf8_at_most(c.path, c.limit), c.expected) << c.name;
}

}  // namespace
