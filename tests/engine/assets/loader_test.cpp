/*
 * Checks the two steps between an asset's name and its bytes: normalising the path, and reading
 * the file. Normalising works on text alone and refuses names that leave the folder or name
 * nothing in it. Reading runs on real files in a temporary folder and tells a missing file from
 * one that exists but is not a regular file.
 */
#include <engine/assets/loader.hpp>

#include <sys/stat.h>

#include <expected>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset_folder.hpp"

namespace {

using engine::assets::LoadError;
using engine::assets::normalise_asset_path;
using engine::assets::read_asset_file;

TEST(AssetPath, NormalisesOrRefuses) {
  struct Case {
    std::string path;
    std::expected<std::string, LoadError> expected;
  };
  // A ".." cancels the part before it: "ui/../../a.png" uses up "ui" and then climbs out, while
  // "ui/.." leaves nothing. The name "..a.png" is an ordinary file. The last path needs its length
  // of 16, or the string would end at the zero byte.
  const std::vector<Case> cases = {
      {"ui/a.png", "ui/a.png"},
      {"ui/./a.png", "ui/a.png"},
      {"ui//a.png", "ui/a.png"},
      {"ui/b/../a.png", "ui/a.png"},
      {"..a.png", "..a.png"},
      {"../a.png", std::unexpected(LoadError::PathOutsideFolder)},
      {"ui/../../a.png", std::unexpected(LoadError::PathOutsideFolder)},
      {"..", std::unexpected(LoadError::PathOutsideFolder)},
      {"/etc/passwd", std::unexpected(LoadError::PathOutsideFolder)},
      {"", std::unexpected(LoadError::EmptyPath)},
      {".", std::unexpected(LoadError::EmptyPath)},
      {"ui/..", std::unexpected(LoadError::EmptyPath)},
      {std::string("ui/a.png\0../../x", 16), std::unexpected(LoadError::EmptyPath)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(normalise_asset_path(c.path), c.expected) << '"' << c.path << '"';
}

TEST(ReadAssetFile, ReadsRegularFilesOnly) {
  asset_tests::AssetFolder folder;
  // The explicit length keeps the zero byte, so the read must be binary and not stop there.
  folder.put("data.bin", std::string_view("a\0\xff", 3));
  std::filesystem::create_symlink(folder.root / "data.bin", folder.root / "link.bin");
  // Reading a pipe would block a worker until someone writes into it.
  ASSERT_EQ(::mkfifo((folder.root / "pipe").c_str(), 0600), 0);

  EXPECT_EQ(read_asset_file(folder.root / "data.bin"), (std::vector<std::uint8_t>{'a', 0, 0xff}));
  EXPECT_EQ(read_asset_file(folder.root / "link.bin"), (std::vector<std::uint8_t>{'a', 0, 0xff}));
  EXPECT_EQ(read_asset_file(folder.root / "missing.bin"), std::unexpected(LoadError::NotFound));
  EXPECT_EQ(read_asset_file(folder.root / "ui"), std::unexpected(LoadError::Unreadable));
  EXPECT_EQ(read_asset_file(folder.root / "pipe"), std::unexpected(LoadError::Unreadable));
}

}  // namespace
