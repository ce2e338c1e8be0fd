#include "network/messages/utf8.hpp"

namespace network::messages::utf8 {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct LeadInfo {
  std::size_t length;       // 0: the byte can never start a sequence
  std::uint8_t second_min;  // the second byte's range narrows for some leads, which rules
  std::uint8_t second_max;  // out overlong forms, surrogates and values above U+10FFFF
};

constexpr LeadInfo lead_info(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  return {0, 0, 0};
}

}  // namespace

std::string decode_lossy(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    const LeadInfo info = lead_info(lead);
    // Count how many bytes of the sequence are valid; a shortfall ends the
    // maximal subpart there and the next byte is looked at afresh.
    std::size_t valid = info.length == 0 ? 0 : 1;
    if (valid == 1 && i + 1 < n && bytes[i + 1] >= info.second_min &&
        bytes[i + 1] <= info.second_max) {
      valid = 2;
      while (valid < info.length && i + valid < n && (bytes[i + valid] & 0xC0) == 0x80) ++valid;
    }
    if (info.length != 0 && valid == info.length) {
      out.append(reinterpret_cast<const char*>(bytes.data() + i), valid);
      i += valid;
    } else {
      out.append(kReplacement);
      i += valid == 0 ? 1 : valid;
    }
  }
  return out;
}

}  // namespace network::messages::utf8
