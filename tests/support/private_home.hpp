// A home of the program's own. While the object lives, HOME, XDG_DATA_HOME and
// XDG_CONFIG_HOME name folders inside a fresh temporary folder, so that no
// default path of the client (settings, action bars, minimap cache, log) can
// reach the files of whoever runs the program. Made once, before anything
// reads those variables; the folder goes with the object.
#pragma once

#include <filesystem>

namespace support {

class PrivateHome {
 public:
  /// Makes the folder and points the variables into it; ends the program
  /// with a message when it cannot, since running on would use the real home.
  PrivateHome();
  ~PrivateHome();
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  /// The folder HOME names.
  const std::filesystem::path& home() const { return home_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path home_;
};

}  // namespace support
