/*
 * Builds a temporary folder tree first and only then points the environment at it, so the
 * variables never name folders that do not exist yet. A failed step on the way ends the process
 * through give_up, while the destructor ignores errors.
 */
#include "support/private_home.hpp"

#include <stdlib.h>

#include <cstdio>
#include <string>
#include <system_error>

namespace support {

namespace {

[[noreturn]] void give_up(const char* what, const std::string& detail) {
  std::fprintf(stderr, "cannot give the program a home of its own: %s %s\n", what, detail.c_str());
  std::exit(EXIT_FAILURE);
}

void set(const char* name, const std::filesystem::path& value) {
  // The 1 makes setenv replace a value inherited from the user's environment.
  if (::setenv(name, value.c_str(), 1) != 0) give_up("cannot set", name);
}

}  // namespace

PrivateHome::PrivateHome() {
  std::error_code error;
  const auto tmp = std::filesystem::temp_directory_path(error);
  if (error) give_up("no temporary folder:", error.message());
  std::string pattern = (tmp / "velmoran-home-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern must be writable and holds the real
  // path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) give_up("cannot make", pattern);
  root_ = pattern;
  home_ = root_ / "home";
  const auto data = home_ / ".local" / "share";
  const auto config = home_ / ".config";
  for (const auto& folder : {data, config}) {
    std::filesystem::create_directories(folder, error);
    if (error) give_up("cannot make", folder.string());
  }
  set("HOME", home_);
  set("XDG_DATA_HOME", data);
  set("XDG_CONFIG_HOME", config);
}

PrivateHome::~PrivateHome() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace support
