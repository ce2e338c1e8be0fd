// Writing the asset set: the same bytes on every run, files replaced only
// when they differ, no temporary files left, failures reported by path.
#include "tools/make_assets/asset_set.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Maps each regular file under root to its bytes, keyed by its relative path with forward slashes,
// so trees under different roots compare equal when their files match. Folders themselves leave no
// entry.
std::map<std::string, std::vector<char>> read_tree(const fs::path& root) {
  std::map<std::string, std::vector<char>> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      out[fs::relative(entry.path(), root).generic_string()] =
          std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return out;
}

class WriteAssetSet : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep test processes running at the same time out of each
    // other's folders.
    root_ = fs::temp_directory_path() /
            ("make_assets_" + std::to_string(::getpid()) + "_" + info->name());
    // A run that ended before TearDown may have left this folder behind, and old files in it would
    // change the counts of written files.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(WriteAssetSet, TwoRunsWriteTheSameBytes) {
  // Each run gets its own empty folder; in a shared one the second run would find its files
  // already there and write none.
  auto first = make_assets::generate(root_ / "a");
  auto second = make_assets::generate(root_ / "b");
  ASSERT_TRUE(first) << first.error().message();
  ASSERT_TRUE(second) << second.error().message();
  auto a = read_tree(root_ / "a");
  auto b = read_tree(root_ / "b");
  // Without this count, two empty trees would also pass the comparison below.
  EXPECT_EQ(a.size(), make_assets::build_asset_set().files.size());
  EXPECT_EQ(first->written, a.size());
  EXPECT_TRUE(a == b) << "generation depends on something besides the code";
}

TEST_F(WriteAssetSet, RewritesOnlyFilesThatDiffer) {
  ASSERT_TRUE(make_assets::generate(root_));
  auto again = make_assets::generate(root_);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->written, 0u);

  // The braces and the unnamed stream close the file before generate reads it.
  const fs::path damaged = root_ / "configs" / "items.json";
  { std::ofstream(damaged, std::ios::trunc) << "[]"; }
  auto repaired = make_assets::generate(root_);
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->written, 1u);
  // One file moves from unchanged to written: if the run before left N alone, this one leaves N -
  // 1.
  EXPECT_EQ(repaired->unchanged, again->unchanged - 1);
  auto set = make_assets::build_asset_set();
  const auto& expected = set.files.at("configs/items.json");
  EXPECT_EQ(fs::file_size(damaged), expected.size());

  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST_F(WriteAssetSet, AFolderThatCannotBeMadeIsReported) {
  // A regular file stands where the root folder should be, so creating "configs" beneath it fails
  // whatever the user's permissions.
  const fs::path blocker = root_ / "not_a_folder";
  { std::ofstream(blocker) << "x"; }
  auto result = make_assets::generate(blocker);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().failure, make_assets::WriteFailure::CreateFolder);
  EXPECT_EQ(result.error().message(), "cannot create the folder " + (blocker / "configs").string());
}

}  // namespace
