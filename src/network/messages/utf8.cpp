#include "network/messages/utf8.hpp"

#include <cstring>
#include <string_view>

#include <engine/text/utf8.hpp>

namespace network::messages::utf8 {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether `bytes` is already well-formed UTF-8, which the lossy decoding
// would give back unchanged. Almost every text the server sends is, so this
// check lets it be copied once instead of decoded and encoded again.
bool is_well_formed(std::span<const std::uint8_t> bytes) {
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Runs of ASCII, eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, sizeof word);
      if ((word & kHighBits) != 0) break;
      i += 8;
    }
    if (i >= n) break;
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The well-formed sequences: the first continuation byte's range is
    // narrower after E0 (overlongs), ED (surrogates), F0 (overlongs) and F4
    // (beyond U+10FFFF).
    std::size_t follow = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      follow = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      follow = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      follow = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (n - i - 1 < follow) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k <= follow; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += follow + 1;
  }
  return true;
}

}  // namespace

std::string decode_lossy(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (is_well_formed(bytes)) return std::string(text);
  return engine::text::to_valid_utf8(text);
}

}  // namespace network::messages::utf8
