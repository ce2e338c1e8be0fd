// Replacing a file in one step: the bytes go to a sibling with the extension
// "tmp", which is flushed to the disk and then renamed over the target. A
// crash at any moment leaves either the old file or the new one, never a
// truncated or empty one.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace game_ui::files {

/// The sibling a file is first written to: its extension replaced by "tmp"
/// ("settings.json" -> "settings.tmp"), or "tmp" added when it has none.
std::filesystem::path temporary_sibling(const std::filesystem::path& path);

/// Writes `bytes` to `path` atomically, creating missing parent folders.
/// Returns the first input/output error met; on failure the target is
/// untouched (a temporary sibling may remain).
std::expected<void, std::error_code> write_atomically(const std::filesystem::path& path,
                                                      std::string_view bytes);

}  // namespace game_ui::files
