#include "network/messages/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <engine/text/utf8.hpp>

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
      {"lone continuation bytes",
       "a\x80\xBF"
       "b",
       "a" R R "b"},
      {"lead byte that never starts a sequence", "\xC0\xC1\xF5\xFF", R R R R},
      {"overlong three-byte form", "\xE0\x80\x80", R R R},
      {"surrogate", "\xED\xA0\x80", R R R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R R R R},
      {"truncated four-byte sequence is one subpart",
       "\xF0\x9F\x98"
       "a",
       R "a"},
      {"truncated three-byte sequence at the end", "a\xE2\x82", "a" R},
      {"sequence broken by a new lead", "\xE2\x82\xC3\xA9", R "\xC3\xA9"},
      {"lead at the very end", "ab\xC3", "ab" R},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.in), c.out) << c.name;
  }
}

#undef R

// Text that is already valid is copied as it stands; everything else goes
// through the general decoder. Both roads must give the same text for every
// input: all one- and two-byte inputs, and longer ones built from the bytes
// at the edges of each range, alone and behind a run of ASCII long enough
// for the word-at-a-time scan.
TEST(LossyUtf8, AgreesWithTheGeneralDecoder) {
  const std::vector<int> edges = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                  0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                  0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  // Only whether the last byte continues the sequence matters.
  const std::vector<int> last = {0x41, 0x80, 0xBF, 0xC0};
  std::vector<std::string> inputs;
  for (int a = 0; a < 256; ++a) {
    inputs.push_back(std::string(1, static_cast<char>(a)));
    for (int b = 0; b < 256; ++b) inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  for (int a : edges) {
    for (int b : edges) {
      for (int c : edges) {
        inputs.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        for (int d : last) {
          inputs.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                            static_cast<char>(d)});
        }
      }
    }
  }
  int mismatches = 0;
  for (const std::string& input : inputs) {
    for (const std::string& text : {input, "an ascii run " + input}) {
      if (decode(text) == engine::text::to_valid_utf8(text)) continue;
      if (++mismatches <= 5) ADD_FAILURE() << "input bytes: " << testing::PrintToString(text);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
