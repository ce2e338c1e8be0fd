#include "game_ui/files.hpp"

#include <gtest/gtest.h>

#include "src/temp_dir.hpp"

namespace {

using game_ui::files::temporary_sibling;
using game_ui::files::write_atomically;
using test_files::read_file;

TEST(WriteAtomically, TemporarySiblingReplacesTheExtension) {
  struct Case {
    const char* path;
    const char* tmp;
  };
  const Case cases[] = {
      {"/d/settings.json", "/d/settings.tmp"},
      {"/d/actionbars/Hero", "/d/actionbars/Hero.tmp"},
      {"archive.tar.gz", "archive.tar.tmp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(temporary_sibling(c.path), std::filesystem::path(c.tmp)) << c.path;
}

TEST(WriteAtomically, CreatesMissingFoldersAndLeavesNoTemporaryFile) {
  test_files::TempDir dir;
  const auto target = dir / "a/b/settings.json";

  ASSERT_TRUE(write_atomically(target, "{\"version\": 1}\n"));

  EXPECT_EQ(read_file(target), "{\"version\": 1}\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "a/b/settings.tmp"));
}

TEST(WriteAtomically, ReplacesAnExistingFileWhole) {
  test_files::TempDir dir;
  const auto target = dir / "settings.json";
  test_files::write_file(target, "an older and much longer content than the new one");

  ASSERT_TRUE(write_atomically(target, "new"));

  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST(WriteAtomically, WritesEmptyContent) {
  test_files::TempDir dir;
  ASSERT_TRUE(write_atomically(dir / "empty.json", ""));
  EXPECT_TRUE(std::filesystem::exists(dir / "empty.json"));
  EXPECT_EQ(std::filesystem::file_size(dir / "empty.json"), 0U);
}

TEST(WriteAtomically, ReportsErrorsAndKeepsTheTarget) {
  test_files::TempDir dir;
  test_files::write_file(dir / "plain", "a file where a folder should be");
  std::filesystem::create_directory(dir / "taken.json");
  test_files::write_file(dir / "keep.json", "old");
  std::filesystem::create_directory(dir / "keep.tmp");

  struct Case {
    const char* name;
    std::filesystem::path target;
  };
  const Case cases[] = {
      {"parent is a file", dir / "plain/settings.json"},
      {"temporary file cannot be made", dir / "keep.json"},
      {"target is a folder", dir / "taken.json"},
  };
  for (const auto& c : cases) {
    auto result = write_atomically(c.target, "new");
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error()) << c.name;
  }
  EXPECT_EQ(read_file(dir / "keep.json"), "old");
}

}  // namespace
