/*
 * Checks how a charset name is read from a Content-Type value and how a body is turned into UTF-8
 * text by it. Both tests run tables through one function each and share no state. Broken input is
 * expected to give replacement characters rather than a failure.
 */
#include "network/charset.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using network::charset::charset_of;
using network::charset::decode_text;

TEST(Charset, IsTheContentTypesCharsetParameter) {
  // The result is in lower case, without quotes or outer spaces. The parameter's name matches in
  // any case but only as a whole, so "charsets" does not count, and a missing value gives an empty
  // result.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"application/json", ""},
      {"", ""},
      {"application/json; charset=utf-8", "utf-8"},
      {"application/json;charset=ISO-8859-1", "iso-8859-1"},
      {"text/plain; format=flowed; Charset = \"UTF-16\" ", "utf-16"},
      {"text/plain; charsets=latin1", ""},
      {"text/plain; charset", ""},
  };
  for (const auto& [type, charset] : cases) EXPECT_EQ(charset_of(type), charset) << type;
}

TEST(Charset, BodyIsDecodedByTheNamedCharset) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string body;
    std::string_view content_type;
    std::string text;
  };
  // The s suffix keeps the zero bytes, at which a plain literal would end. Some literals are split
  // because a following "b" would be read as part of the hex escape. In the Shift_JIS case only
  // the lead byte is replaced, and the space after it survives.
  const Case cases[] = {
      {"none named: UTF-8", "caf\xC3\xA9", "application/json", "caf\xC3\xA9"},
      {"Latin-1 read as windows-1252", "caf\xE9 \x80", "application/json; charset=ISO-8859-1",
       "caf\xC3\xA9 \xE2\x82\xAC"},
      {"us-ascii read as windows-1252", "\xE9", "text/plain; charset=us-ascii", "\xC3\xA9"},
      {"UTF-16 without a mark is little-endian", "v\0\xE9\0"s, "application/json; charset=utf-16",
       "v\xC3\xA9"},
      {"UTF-16BE", "\0v\0\xE9"s, "application/json; charset=utf-16be", "v\xC3\xA9"},
      {"a byte-order mark overrides the charset", "\xFE\xFF\0v"s, "application/json; charset=utf-8",
       "v"},
      {"a UTF-8 mark is dropped", "\xEF\xBB\xBFv", "application/json; charset=iso-8859-1", "v"},
      {"windows-1251", "\xC4\xE0", "text/plain; charset=windows-1251", "\xD0\x94\xD0\xB0"},
      {"unknown charset: UTF-8", "caf\xC3\xA9", "text/plain; charset=x-no-such-thing",
       "caf\xC3\xA9"},
      {"a charset the web does not use: UTF-8", "caf\xC3\xA9", "text/plain; charset=utf-7",
       "caf\xC3\xA9"},
      {"broken UTF-8",
       "a\xFF"
       "b",
       "application/json",
       "a\xEF\xBF\xBD"
       "b"},
      {"odd byte left in UTF-16", "v\0w"s, "text/plain; charset=utf-16le", "v\xEF\xBF\xBD"},
      {"lone surrogate in UTF-16", "\x00\xD8v\0"s, "text/plain; charset=utf-16le", "\xEF\xBF\xBDv"},
      {"bad byte in Shift_JIS",
       "a\x81\x20"
       "b",
       "text/plain; charset=shift_jis", "a\xEF\xBF\xBD b"},
      {"empty", "", "text/plain; charset=utf-16", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_text(c.body, c.content_type), c.text) << c.name;
}

}  // namespace
