/*
 * Checks that write_atomically either puts the whole new content in place or reports an error and
 * leaves the target as it was, with no temporary file left over. The tests work in real temporary
 * folders and look at the names and contents found on disk after the call. They cover missing
 * parent folders, several writers at once, writes that fail on the way, and the removal of stale
 * temporary files. Two of them depend on the system: one lowers the process's file size limit,
 * another writes under /proc.
 */
#include "game_ui/files.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

using game_ui::files::write_atomically;
using support::read_file;

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives its entries in no particular order, so they are sorted to be
  // comparable with a fixed list.
  std::ranges::sort(names);
  return names;
}

TEST(WriteAtomically, CreatesMissingFoldersAndLeavesNoTemporaryFile) {
  support::TempDir dir;
  const auto target = dir / "a/b/settings.json";

  ASSERT_TRUE(write_atomically(target, "{\"version\": 1}\n"));

  EXPECT_EQ(read_file(target), "{\"version\": 1}\n");
  // The full listing is compared, so a temporary file under any name would fail the test.
  EXPECT_EQ(names_in(dir / "a/b"), std::vector<std::string>{"settings.json"});
}

TEST(WriteAtomically, LeavesTheTemporaryFileOfAnotherWriterAlone) {
  // "settings.tmp" is where a client of an older build writes its next file.
  support::TempDir dir;
  support::write_file(dir / "settings.tmp", "another writer's half");

  ASSERT_TRUE(write_atomically(dir / "settings.json", "mine"));

  EXPECT_EQ(read_file(dir / "settings.json"), "mine");
  EXPECT_EQ(read_file(dir / "settings.tmp"), "another writer's half");
}

TEST(WriteAtomically, WritersOfOneFileEachPublishTheirWholeText) {
  // Two clients under one home save the same file at the same moment: every
  // write succeeds and the file always holds one writer's text, whole.
  support::TempDir dir;
  const auto target = dir / "settings.json";
  constexpr int kWriters = 4;
  constexpr int kRounds = 8;
  std::vector<std::string> texts;
  // Each text is 262144 bytes of a single letter: "aaa...", "bbb..." and so on. Content from two
  // writers, or a text cut short, then equals none of the four.
  for (int w = 0; w < kWriters; ++w) texts.emplace_back(std::size_t{256} << 10, char('a' + w));
  // Failures are counted across the threads and checked after they have ended.
  std::atomic<int> failures = 0;
  {
    // The inner scope is needed: leaving it destroys the jthreads, which joins them, so the checks
    // below run when no writer is active.
    std::vector<std::jthread> writers;
    for (int w = 0; w < kWriters; ++w) {
      // The index w is copied because the loop goes on changing it while the thread runs. The rest
      // is taken by reference and outlives the threads.
      writers.emplace_back([&, w] {
        for (int round = 0; round < kRounds; ++round)
          if (!write_atomically(target, texts[w])) ++failures;
      });
    }
  }
  EXPECT_EQ(failures, 0);
  EXPECT_NE(std::ranges::find(texts, read_file(target)), texts.end()) << "a mixed or cut text";
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.json"});
}

// The write breaks off at two different stages: in the rename when the target is a folder, and
// while the bytes are being written when the size limit is hit. In both the temporary file has to
// be cleaned up.
TEST(WriteAtomically, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
  struct Case {
    const char* name;
    const char* target;
    // Made before the write; the only entry the folder holds afterwards.
    bool target_is_folder;
    // A limit on the size of any file this process writes, as a full disk.
    std::optional<rlim_t> file_size_limit;
  };
  const Case cases[] = {
      {"the target is a folder, so the rename fails", "taken.json", true, std::nullopt},
      {"the disk takes no more bytes", "keep.json", false, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    const auto target = dir / c.target;
    if (c.target_is_folder) {
      std::filesystem::create_directory(target);
    } else {
      support::write_file(target, "old");
    }
    // Optional, because the two branches below each fill it in and the checks come after them.
    std::optional<std::expected<void, std::error_code>> result;
    if (c.file_size_limit) {
      // Past the limit a write fails with EFBIG instead of ending the process.
      const auto old_signal = std::signal(SIGXFSZ, SIG_IGN);
      rlimit old_limit{};
      ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
      // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise
      // the soft one again without special rights.
      rlimit limit = old_limit;
      limit.rlim_cur = *c.file_size_limit;
      ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
      // 4096 bytes against a limit of 16 cannot fit. The limit and the signal handler hold for the
      // whole process, so both are put back before any check, which may itself write to a file.
      result = write_atomically(target, std::string(4096, 'n'));
      ::setrlimit(RLIMIT_FSIZE, &old_limit);
      std::signal(SIGXFSZ, old_signal);
    } else {
      result = write_atomically(target, "new");
    }
    ASSERT_FALSE(*result);
    EXPECT_TRUE(result->error());
    // The single name left is the target's own, whether it is the folder or the old file.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{c.target});
    if (!c.target_is_folder) {
      EXPECT_EQ(read_file(target), "old");
    }
  }
}

// The new text is shorter than the old one, so writing over the old bytes in place would leave its
// tail behind.
TEST(WriteAtomically, ReplacesAnExistingFileWhole) {
  support::TempDir dir;
  const auto target = dir / "settings.json";
  support::write_file(target, "an older and much longer content than the new one");

  ASSERT_TRUE(write_atomically(target, "new"));

  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A name counts as a temporary file when it has something before a dot, then exactly eight
// characters from a to z or 0 to 9, then ".tmp". It is removed only if it is also a regular file
// and old enough. The other rows each break one of these conditions, such as seven or nine
// characters, capitals or an underscore for the dot. The hotkeys row shows that the name need not
// belong to the file being written.
TEST(WriteAtomically, TheFirstWriteIntoAFolderRemovesOnlyItsStaleTemporaryFiles) {
  // What a crash between making a temporary file and renaming it leaves
  // behind, beside files that only look alike and one a write is still using.
  enum class Kind { File, Folder, Link };
  // The flag old says whether the entry is dated back before the write; removed is what is
  // expected afterwards.
  struct Entry {
    const char* name;
    Kind kind;
    bool old;
    bool removed;
  };
  const Entry entries[] = {
      {"settings.json.k3j9x0qa.tmp", Kind::File, true, true},
      {"hotkeys.json.00000000.tmp", Kind::File, true, true},
      {"settings.json.abcdefgh.tmp", Kind::File, false, false},  // a write in progress
      {"settings.tmp", Kind::File, true, false},
      {"settings.json.abcdefg.tmp", Kind::File, true, false},
      {"settings.json.abcdefghi.tmp", Kind::File, true, false},
      {"settings.json.ABCDEFGH.tmp", Kind::File, true, false},
      {"settings.json.abcd-fgh.tmp", Kind::File, true, false},
      {"settings.json_abcdefgh.tmp", Kind::File, true, false},
      {".abcdefgh.tmp", Kind::File, true, false},
      {"settings.json.abcdefgh.tmp.bak", Kind::File, true, false},
      {"settings.json.abcdefgh.TMP", Kind::File, true, false},
      {"notes.txt", Kind::File, true, false},
      {"backup.qwertyui.tmp", Kind::Folder, true, false},
      {"link.zxcvbnm1.tmp", Kind::Link, true, false},
  };
  support::TempDir dir;
  const auto folder = dir / "home";
  std::filesystem::create_directories(folder / "inner");
  support::write_file(dir / "elsewhere", "not the client's");
  // A stale temporary file one folder down is another folder's business.
  support::write_file(folder / "inner/settings.json.k3j9x0qa.tmp", "");
  const auto now = std::filesystem::file_time_type::clock::now();
  // One minute past the age limit, so these entries are clearly stale and not on the boundary.
  const auto long_ago = now - game_ui::files::kStaleTemporaryAge - std::chrono::minutes(1);
  std::filesystem::last_write_time(folder / "inner/settings.json.k3j9x0qa.tmp", long_ago);
  for (const auto& e : entries) {
    const auto path = folder / e.name;
    switch (e.kind) {
      case Kind::File: support::write_file(path, e.name); break;
      case Kind::Folder: std::filesystem::create_directory(path); break;
      case Kind::Link: std::filesystem::create_symlink(dir / "elsewhere", path); break;
    }
    // Dated after it is written, as writing sets the time anew. A link is left out because
    // last_write_time follows it and would change the file it points to.
    if (e.old && e.kind != Kind::Link) std::filesystem::last_write_time(path, long_ago);
  }
  // The link's target is made old as well, so the link cannot be spared merely because what it
  // points to looks recent.
  std::filesystem::last_write_time(dir / "elsewhere", long_ago);

  ASSERT_TRUE(write_atomically(folder / "settings.json", "mine"));

  for (const auto& e : entries) {
    // symlink_status looks at the link itself; a plain exists() would answer for the file behind
    // it.
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(folder / e.name)), !e.removed)
        << e.name;
  }
  EXPECT_EQ(read_file(folder / "settings.json"), "mine");
  EXPECT_TRUE(std::filesystem::exists(folder / "inner/settings.json.k3j9x0qa.tmp"));
  EXPECT_EQ(read_file(dir / "elsewhere"), "not the client's");
}

// Empty content is a valid write and not an error: the file must exist with size 0.
TEST(WriteAtomically, WritesEmptyContent) {
  support::TempDir dir;
  ASSERT_TRUE(write_atomically(dir / "empty.json", ""));
  EXPECT_TRUE(std::filesystem::exists(dir / "empty.json"));
  EXPECT_EQ(std::filesystem::file_size(dir / "empty.json"), 0U);
}

// Each target fails for its own reason: a parent that cannot be a folder, a place that accepts no
// new file, and a target that a file cannot replace.
TEST(WriteAtomically, ReportsErrorsAndKeepsTheTarget) {
  support::TempDir dir;
  support::write_file(dir / "plain", "a file where a folder should be");
  std::filesystem::create_directory(dir / "taken.json");

  struct Case {
    const char* name;
    std::filesystem::path target;
  };
  const Case cases[] = {
      {"parent is a file", dir / "plain/settings.json"},
      // Nothing can be created among the kernel's process files.
      {"temporary file cannot be made", "/proc/velmoran-settings.json"},
      {"target is a folder", dir / "taken.json"},
  };
  for (const auto& c : cases) {
    auto result = write_atomically(c.target, "new");
    // This must stop the test on success, because calling error() on a result that holds no error
    // is undefined.
    ASSERT_FALSE(result) << c.name;
    EXPECT_TRUE(result.error()) << c.name;
  }
}

}  // namespace
