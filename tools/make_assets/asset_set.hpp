// The whole demo asset set as file contents keyed by their path under the
// asset folder, and its writing to disk. Building is pure and deterministic
// (no clock, no unseeded randomness), so two runs give the same bytes; the
// writer replaces a file only when its bytes differ and never leaves a
// half-written file behind.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace make_assets {

struct AssetSet {
  /// Relative path ("configs/items.json", "sheets/items.png", "ui/...") to bytes.
  std::map<std::string, std::vector<std::uint8_t>> files;
};

/// Draws and describes everything: the three configuration files, the
/// sprite sheets and the UI images.
AssetSet build_asset_set();

struct WriteSummary {
  std::size_t written = 0;    ///< files created or replaced
  std::size_t unchanged = 0;  ///< files that already held the same bytes
};

enum class WriteFailure { CreateFolder, WriteFile, ReplaceFile };

struct WriteError {
  WriteFailure failure;
  std::filesystem::path path;
  /// One fixed message per failure, naming the path.
  std::string message() const;
};

/// Writes `set` below `root`, creating folders as needed. Each file goes to a
/// temporary sibling first and is renamed over the old one, so a reader never
/// sees a partial file. Stops at the first failure.
std::expected<WriteSummary, WriteError> write_asset_set(const std::filesystem::path& root,
                                                        const AssetSet& set);

/// `build_asset_set` followed by `write_asset_set`.
std::expected<WriteSummary, WriteError> generate(const std::filesystem::path& root);

}  // namespace make_assets
