// The per-user data folder: where the log files, the settings, the action
// bars and the minimap cache live. Naming it never touches the disk; the log
// set-up creates it at start.
#pragma once

#include <filesystem>

namespace conf::paths {

/// `home` joined with ".local/share/Velmoran"; "." takes the place of a
/// missing (null) or non-UTF-8 home, so the folder is then relative to the
/// working directory. An empty home stays empty and also gives a relative path.
std::filesystem::path data_dir_for(const char* home);

/// The data folder for this process's `HOME`. Never fails, never creates it.
std::filesystem::path data_dir();

}  // namespace conf::paths
