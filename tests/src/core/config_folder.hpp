// A working directory for the asset-loading tests: a fresh folder holding
// "assets/configs" with the three fixture files (a test may replace one), and
// a guard that makes it the process's working directory for a while.
#pragma once

#include <filesystem>

#include "support/temp_dir.hpp"

namespace core_tests {

/// The fixture files, found from the working directory the tests start in
/// (the source tree) and made absolute before any test moves away from it.
/// `__FILE__` is no guide: a compiler cache may spell it relative to the
/// build folder.
inline const std::filesystem::path kFixtures = std::filesystem::absolute("tests/src/fixtures");

struct ConfigFolder {
  support::TempDir dir;

  ConfigFolder() {
    std::filesystem::create_directories(configs());
    restore();
  }
  /// The folder the three files live in.
  std::filesystem::path configs() const { return dir / "assets/configs"; }
  /// The asset folder below the working directory.
  std::filesystem::path assets() const { return dir / "assets"; }
  /// Puts the three fixture files back.
  void restore() const {
    for (const char* name : {"sprite.json", "sheets.json", "items.json"}) {
      std::filesystem::copy_file(kFixtures / name, configs() / name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }
};

/// Makes `dir` the working directory until it goes. The files are read
/// relative to it by background tasks, so it must outlast the load.
struct WorkingDirectory {
  std::filesystem::path previous = std::filesystem::current_path();
  explicit WorkingDirectory(const std::filesystem::path& dir) {
    std::filesystem::current_path(dir);
  }
  ~WorkingDirectory() { std::filesystem::current_path(previous); }
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;
};

}  // namespace core_tests
