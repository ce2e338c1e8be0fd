// Lossy UTF-8 decoding of text received from the server. A string is never
// rejected for its contents: every maximal ill-formed subpart (the longest
// prefix of a valid sequence that cannot be completed, or a single bad byte)
// becomes one U+FFFD, so the result is always valid UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace network::messages::utf8 {

/// The bytes as UTF-8 text, each maximal ill-formed subpart replaced by U+FFFD.
std::string decode_lossy(std::span<const std::uint8_t> bytes);

}  // namespace network::messages::utf8
