// A fresh folder under the temporary directory for one test (or one
// process-wide fixture), removed with everything in it when the object goes.
// Tests run as parallel processes, so each folder gets a name of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace support {

class TempDir {
 public:
  /// Makes the folder; throws when it cannot, since a test must never fall
  /// back on a shared path.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  /// Writes `content` to the file `name` inside the folder; returns its path.
  std::string write(std::string_view name, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

/// Writes `bytes` to `path`, replacing what was there.
void write_file(const std::filesystem::path& path, std::string_view bytes);
/// The bytes of the file at `path`; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace support
