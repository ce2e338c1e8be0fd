/*
 * Converts between UTF-8 bytes and code points, substituting `replacement_character` for malformed
 * input instead of failing. Decoding looks up each lead byte's rules, then checks and folds in its
 * continuation bytes. Cleaning a string is a decode followed by a re-encode.
 */
#include "engine/text/utf8.hpp"

#include <cstdint>

namespace engine::text {
namespace {

struct LeadInfo {
  int continuation_count;   // bytes that must follow; -1 when the byte cannot start a sequence
  std::uint8_t second_min;  // the first continuation byte has a narrower range for some leads
  std::uint8_t second_max;
  char32_t initial_bits;
};

// 0xED must be tested before the 0xE1 to 0xEF range that contains it, or surrogates would pass.
// Stray continuation bytes, 0xC0, 0xC1 and 0xF5 upwards fall through to -1.
LeadInfo lead_info(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF, char32_t(b & 0x1F)};
  if (b == 0xE0) return {2, 0xA0, 0xBF, char32_t(b & 0x0F)};  // excludes overlongs
  if (b == 0xED) return {2, 0x80, 0x9F, char32_t(b & 0x0F)};  // excludes surrogates
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF, char32_t(b & 0x0F)};
  if (b == 0xF0) return {3, 0x90, 0xBF, char32_t(b & 0x07)};  // excludes overlongs
  if (b == 0xF4) return {3, 0x80, 0x8F, char32_t(b & 0x07)};  // stays within U+10FFFF
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF, char32_t(b & 0x07)};
  return {-1, 0, 0, 0};
}

}  // namespace

std::u32string decode_utf8_lossy(std::string_view bytes) {
  std::u32string out;
  // Every pass consumes at least one byte and appends one code point, so this capacity is enough.
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    const LeadInfo lead = lead_info(b);
    if (lead.continuation_count < 0) {
      out.push_back(replacement_character);
      ++i;
      continue;
    }
    char32_t cp = lead.initial_bits;
    std::size_t j = i + 1;
    bool complete = true;
    for (int k = 0; k < lead.continuation_count; ++k, ++j) {
      if (j >= bytes.size()) {
        complete = false;
        break;
      }
      const auto c = static_cast<std::uint8_t>(bytes[j]);
      const std::uint8_t lo = k == 0 ? lead.second_min : 0x80;
      const std::uint8_t hi = k == 0 ? lead.second_max : 0xBF;
      // For E2 82 41 the loop stops with `j` on 41, giving one replacement and then "A".
      if (c < lo || c > hi) {
        complete = false;
        break;
      }
      // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      cp = (cp << 6) | (c & 0x3F);
    }
    // A broken sequence yields one replacement for the bytes read so far;
    // decoding resumes at the byte that broke it.
    out.push_back(complete ? cp : replacement_character);
    i = j;
  }
  return out;
}

// The caller must pass a valid code point, as surrogates and values above 0x10FFFF are not checked
// for. The thresholds pick the shortest form: 0x20AC is below 0x10000 and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Well-formed input comes back byte for byte, because the decoder accepts only shortest forms and
// the encoder writes them.
std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char32_t cp : decode_utf8_lossy(bytes)) append_utf8(out, cp);
  return out;
}

}  // namespace engine::text
