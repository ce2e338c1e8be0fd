// Replacing a file in one step: the bytes go to a new temporary sibling of
// the file, which is flushed to the disk and then renamed over the target. A
// crash at any moment leaves either the old file or the new one, never a
// truncated or empty one. Each write has a temporary file of its own, so two
// writers of one file (two clients under one home) never share one, and a
// write that fails takes its temporary file away with it; one a crash left
// behind is removed, once it is old enough to belong to no write in progress,
// by the first write into its folder of a later run.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace game_ui::files {

/// How long a temporary file must have gone unwritten before it counts as
/// left behind by a crash.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

/// Writes `bytes` to `path` atomically, creating missing parent folders.
/// The temporary file is "<name>.<letters>.tmp" in the same folder, made
/// only for this write. Returns the first input/output error met; on failure
/// the target is untouched and no temporary file remains. The first write
/// into a folder in a run removes that folder's files of the temporary
/// files' form (regular files, not its subfolders') older than
/// `kStaleTemporaryAge`, and nothing else.
std::expected<void, std::error_code> write_atomically(const std::filesystem::path& path,
                                                      std::string_view bytes);

}  // namespace game_ui::files
