// Lossy UTF-8 decoding for text that comes from outside (server chat,
// names, files). Decoding never fails: each maximal ill-formed subpart
// becomes exactly one U+FFFD, so a bad byte can cost at most itself and
// never swallows the valid characters that follow it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::text {

/// The character that stands in for bytes that are not valid UTF-8.
inline constexpr char32_t replacement_character = U'\uFFFD';

/// Decodes `bytes` as UTF-8 into code points. Overlong forms, surrogates,
/// values above U+10FFFF, stray continuation bytes and truncated sequences
/// each give one U+FFFD per maximal ill-formed subpart.
std::u32string decode_utf8_lossy(std::string_view bytes);

/// `bytes` as valid UTF-8: the same replacements as `decode_utf8_lossy`,
/// encoded back to UTF-8.
std::string to_valid_utf8(std::string_view bytes);

/// Appends the UTF-8 encoding of one code point.
void append_utf8(std::string& out, char32_t cp);

/// Whether `byte` continues a character rather than starting one.
constexpr bool is_continuation_byte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

/// The largest place at or before `at` (and at most the text's size) where a
/// cut does not split a character of `text`.
constexpr std::size_t character_boundary_before(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  while (at > 0 && is_continuation_byte(text[at])) --at;
  return at;
}

}  // namespace engine::text
