// Reading whole text files that must be UTF-8: the client configuration and
// the asset configurations. A file that cannot be read, or whose bytes are not
// valid UTF-8, yields nothing; callers decide whether that is fatal.
#pragma once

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

}  // namespace conf::text_file
