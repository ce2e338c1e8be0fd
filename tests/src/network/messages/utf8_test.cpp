#include "network/messages/utf8.hpp"

#include <gtest/gtest.h>

namespace {

using network::messages::utf8::decode_lossy;

std::string decode(std::string_view bytes) {
  return decode_lossy(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

#define R "\xEF\xBF\xBD"  // U+FFFD

TEST(LossyUtf8, OneReplacementPerMaximalBadSubpart) {
  struct Case {
    const char* name;
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"ascii", "hello", "hello"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"lone continuation bytes", "a\x80\xBF" "b", "a" R R "b"},
      {"lead byte that never starts a sequence", "\xC0\xC1\xF5\xFF", R R R R},
      {"overlong three-byte form", "\xE0\x80\x80", R R R},
      {"surrogate", "\xED\xA0\x80", R R R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R R R R},
      {"truncated four-byte sequence is one subpart", "\xF0\x9F\x98" "a", R "a"},
      {"truncated three-byte sequence at the end", "a\xE2\x82", "a" R},
      {"sequence broken by a new lead", "\xE2\x82\xC3\xA9", R "\xC3\xA9"},
      {"lead at the very end", "ab\xC3", "ab" R},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.in), c.out) << c.name;
  }
}

#undef R

}  // namespace
