/*
 * Derives the data folder from HOME by joining names.
 */
#include "conf/paths.hpp"

#include <cstdlib>

#include "conf/text_file.hpp"

namespace conf::paths {

std::filesystem::path data_dir_for(const char* home) {
  std::filesystem::path base{"."};
  // Null is tested first: a string_view cannot be built from it.
  if (home != nullptr && text_file::is_utf8(home)) base = home;
  return base / ".local" / "share" / "Velmoran";
}

std::filesystem::path data_dir() { return data_dir_for(std::getenv("HOME")); }

}  // namespace conf::paths
