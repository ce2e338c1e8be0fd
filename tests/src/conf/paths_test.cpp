#include "conf/paths.hpp"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

namespace {

using conf::paths::data_dir_for;

TEST(DataDir, JoinsHomeWithTheUsersShareFolder) {
  struct Case {
    const char* name;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"home set", "/home/ada", "/home/ada/.local/share/Velmoran"},
      {"no home", nullptr, "./.local/share/Velmoran"},
      {"home not UTF-8", "/home/\xFF", "./.local/share/Velmoran"},
      {"empty home stays relative", "", ".local/share/Velmoran"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(data_dir_for(c.home), std::filesystem::path(c.expected)) << c.name;
}

TEST(DataDir, FollowsTheEnvironment) {
  // The program's own home goes back in place afterwards: a later test that
  // fell back to the data folder would otherwise write below the working folder.
  const char* own = std::getenv("HOME");
  ASSERT_NE(own, nullptr);
  const std::string home = own;
  ASSERT_EQ(::setenv("HOME", "/var/empty/player", 1), 0);
  EXPECT_EQ(conf::paths::data_dir(),
            std::filesystem::path("/var/empty/player/.local/share/Velmoran"));
  ASSERT_EQ(::unsetenv("HOME"), 0);
  EXPECT_EQ(conf::paths::data_dir(), std::filesystem::path("./.local/share/Velmoran"));
  ASSERT_EQ(::setenv("HOME", home.c_str(), 1), 0);
}

}  // namespace
