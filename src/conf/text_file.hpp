// Reading whole text files that must be UTF-8: the client configuration and
// the asset configurations. A file that cannot be read, or whose bytes are not
// valid UTF-8, yields nothing; callers decide whether that is fatal.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace conf::text_file {

/// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
/// nothing above U+10FFFF, no truncated sequence).
bool is_utf8(std::string_view bytes);

/// The whole file as text, or nothing when it cannot be opened or read
/// (missing, a folder, no permission) or is not valid UTF-8.
std::optional<std::string> read_utf8(const std::filesystem::path& path);

/// Why `read_utf8_at_most` gave no text.
enum class ReadFailure {
  /// Missing, not a readable file, or not valid UTF-8.
  Unreadable,
  /// More than the allowed number of bytes.
  TooLarge,
};

/// Like `read_utf8`, for a file that must stay small: a file of more than
/// `max_bytes` bytes is refused after at most one read past the limit, so a
/// huge or endless file costs no more than that.
std::expected<std::string, ReadFailure> read_utf8_at_most(const std::filesystem::path& path,
                                                          std::size_t max_bytes);

}  // namespace conf::text_file
