/*
 * Reads a file in chunks of up to 16384 bytes into one string, then checks the whole text as
 * UTF-8. Both readers share this path; read_utf8 only passes the largest possible limit and drops
 * the reason for a failure. Errors inside the loop are noted, not returned, so the descriptor is
 * closed in one place.
 */
#include "conf/text_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <limits>

namespace conf::text_file {

bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    // Lead byte: the sequence length and the allowed range of the second byte,
    // which is where overlong forms, surrogates and values past U+10FFFF show.
    std::size_t len = 0;
    // The usual range of a second byte, narrowed for four leads: E0 80 is below A0 and refused as
    // overlong, ED A0 is above 9F and would begin a surrogate.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // Keeps the indexes below in range: E2 82 at the end leaves 2 bytes where 3 are needed.
    if (n - i < len) return false;
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    if (b1 < lo || b1 > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if (b < 0x80 || b > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

std::expected<std::string, ReadFailure> read_utf8_at_most(const std::filesystem::path& path,
                                                          std::size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(ReadFailure::Unreadable);
  std::string text;
  std::array<char, 16384> buf{};
  std::optional<ReadFailure> failure;
  for (;;) {
    const ssize_t got = ::read(fd, buf.data(), buf.size());
    if (got > 0) {
      text.append(buf.data(), static_cast<std::size_t>(got));
      // Tested after appending, so exactly max_bytes still passes.
      if (text.size() > max_bytes) {
        failure = ReadFailure::TooLarge;
        break;
      }
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      // A folder opens fine and fails here with EISDIR.
      failure = ReadFailure::Unreadable;
      break;
    }
  }
  ::close(fd);
  if (failure) return std::unexpected(*failure);
  // Checked only now because a chunk may end in the middle of a character.
  if (!is_utf8(text)) return std::unexpected(ReadFailure::Unreadable);
  return text;
}

std::optional<std::string> read_utf8(const std::filesystem::path& path) {
  auto text = read_utf8_at_most(path, std::numeric_limits<std::size_t>::max());
  if (!text) return std::nullopt;
  return std::move(*text);
}

}  // namespace conf::text_file
