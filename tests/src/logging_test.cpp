/*
 * Checks which level each log target gets, what reaches `client.log`, and what happens when the
 * file cannot be written or the process dies. A test that needs a file attaches one with
 * `file_layer_in` on its own temporary folder, logs through `logger(target)` and reads the text
 * back. Loggers and the attached file belong to the whole process, so a test must attach its own
 * folder before it logs. Code that ends the process runs in a death test's child, and the parent
 * then reads the file the child left behind.
 */
#include "logging.hpp"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/resource.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

using support::read_file;

// A rule covers a module and those below it, split at "::": `gpu::buffers` is quieted with `gpu`,
// but `gpux`, which merely starts with the same letters, keeps info, as does the parent
// `engine::render`.
TEST(Logging, FilterQuietsOnlyTheFrameworksNoisyModules) {
  struct Case {
    const char* target;
    spdlog::level::level_enum level;
  };
  const Case cases[] = {
      {"network::systems", spdlog::level::info},
      {"config", spdlog::level::info},
      {"engine::render::gpu", spdlog::level::err},
      {"engine::render::gpu::buffers", spdlog::level::err},
      {"engine::render::gpux", spdlog::level::info},
      {"engine::window::events", spdlog::level::err},
      {"engine::render::shader", spdlog::level::warn},
      {"engine::render", spdlog::level::info},
  };
  for (const auto& c : cases) EXPECT_EQ(logging::level_for(c.target), c.level) << c.target;
}

TEST(Logging, OneSharedLoggerPerTarget) {
  auto a = logging::logger("core::sprite");
  EXPECT_EQ(a, logging::logger("core::sprite"));
  EXPECT_NE(a, logging::logger("core::items"));
  EXPECT_EQ(a->name(), "core::sprite");
  EXPECT_EQ(logging::logger("engine::render::shader")->level(), spdlog::level::warn);
}

TEST(Logging, FileLinesCarryTimeLevelTargetAndNoColour) {
  support::TempDir dir;
  ASSERT_TRUE(logging::file_layer_in(dir.path()));

  logging::logger("network::systems")->info("sending msg: {}", 7);
  logging::logger("minimap")->warn("failed");
  logging::logger("engine::render::gpu")->warn("dropped by the filter");

  // Nothing flushes between logging and reading, so each line must be in the file by the time its
  // call returns.
  const auto text = read_file(dir / "client.log");
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find("dropped by the filter"), std::string::npos);
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z +(INFO|WARN) [a-z:]+: .*)");
  std::istringstream lines(text);
  std::vector<std::string> seen;
  for (std::string l; std::getline(lines, l);) {
    EXPECT_TRUE(std::regex_match(l, line)) << l;
    // Cuts off the time. The level is padded to five characters, the width of "ERROR", so " INFO"
    // and " WARN" keep a leading space.
    seen.push_back(l.substr(l.find(' ') + 1));
  }
  EXPECT_THAT(seen, testing::ElementsAre(" INFO network::systems: sending msg: 7",
                                         " WARN minimap: failed"));
}

TEST(Logging, EachStartKeepsThePreviousRunsLog) {
  support::TempDir dir;
  // Made before any file is attached here, so the test also shows that an existing logger writes
  // to whichever file was attached last.
  const auto log = logging::logger("rotation");
  const auto current = dir / "client.log";
  const auto old = dir / "client.old.log";

  ASSERT_TRUE(logging::file_layer_in(dir.path()));
  log->info("first run");
  EXPECT_FALSE(std::filesystem::exists(old));

  // Each call stands for a new start: the current log becomes the old one and an empty file takes
  // its place. The third call replaces the old log, so just one earlier run is kept.
  ASSERT_TRUE(logging::file_layer_in(dir.path()));
  EXPECT_THAT(read_file(old), testing::HasSubstr("first run"));
  EXPECT_EQ(read_file(current), "");
  log->info("second run");

  ASSERT_TRUE(logging::file_layer_in(dir.path()));
  EXPECT_THAT(read_file(old), testing::HasSubstr("second run"));
  EXPECT_THAT(read_file(old), testing::Not(testing::HasSubstr("first run")));
  EXPECT_THAT(read_file(current), testing::Not(testing::HasSubstr("second run")));
}

TEST(Logging, NoFileWhenTheFolderCannotBeMade) {
  support::TempDir dir;
  // A plain file where a folder is needed makes creation fail for every user, even one whom
  // permissions would not stop.
  support::write_file(dir / "blocker", "");
  EXPECT_EQ(logging::file_layer_in(dir / "blocker/Velmoran"), nullptr);
}

// A home the client cannot write to: it plays on, and says once, where the
// player can see it, that the log and the settings are not kept.
TEST(Logging, UnwritableDataFolderIsSaidOnStandardError) {
  support::TempDir dir;
  support::write_file(dir / "blocker", "");
  // Copied into a string because `setenv` may invalidate the pointer that `getenv` returned.
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  ::setenv("HOME", (dir / "blocker").c_str(), 1);
  testing::internal::CaptureStderr();
  const auto sink = logging::file_layer();
  const std::string said = testing::internal::GetCapturedStderr();
  ::setenv("HOME", home.c_str(), 1);

  EXPECT_EQ(sink, nullptr);
  EXPECT_THAT(said, testing::StartsWith("cannot write to the data folder "));
  EXPECT_THAT(said, testing::HasSubstr("blocker/.local/share/Velmoran: "));
  EXPECT_THAT(said, testing::EndsWith("; this session's log and settings are not kept\n"));
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

// A full disk or a limit on the file's size: a line the file cannot take
// whole is not left cut in it, and the lines before it stay whole.
TEST(LoggingDeathTest, LineTheFileCannotTakeWholeIsDroppedWhole) {
  // A line here is about 94 bytes, so ten fit in 940 and the eleventh would cross the limit; the
  // forty lines run well past it.
  constexpr rlim_t kLimit = 1000;
  support::TempDir dir;
  // The limit is set in the child, so the parent can still write its own files. `_Exit` runs no
  // destructors or exit handlers, so what the parent reads was written while logging.
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);  // past the limit, writes fail instead
        logging::file_layer_in(dir.path());
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = kLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto log = logging::logger("full::disk");
        for (int i = 0; i < 40; ++i) log->info("line {} {}", i, std::string(40, 'x'));
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "");

  const std::string text = read_file(dir / "client.log");
  ASSERT_FALSE(text.empty());
  EXPECT_LE(text.size(), kLimit);
  EXPECT_EQ(text.back(), '\n') << text;
  const std::regex whole(R"(\S+ +INFO full::disk: line \d+ x{40})");
  std::istringstream lines(text);
  int count = 0;
  for (std::string l; std::getline(lines, l); ++count) EXPECT_TRUE(std::regex_match(l, whole)) << l;
  // More than one line shows that the earlier lines survived, not just that nothing was cut.
  EXPECT_GT(count, 1);
}

TEST(LoggingDeathTest, UncaughtExceptionIsLoggedBeforeTheDefaultReport) {
  support::TempDir dir;
  // An exception that leaves a thread's function calls `std::terminate`. The log line must be
  // written first, and the usual report must still reach standard error, where the pattern looks
  // for it.
  EXPECT_DEATH(
      {
        logging::file_layer_in(dir.path());
        std::thread([] { throw std::runtime_error("worker gave up"); }).join();
      },
      "what\\(\\): +worker gave up");
  EXPECT_THAT(read_file(dir / "client.log"),
              testing::HasSubstr("ERROR logging: uncaught exception: worker gave up"));
}

TEST(LoggingDeathTest, FatalLogsItsLocationAndExitsWithFailure) {
  support::TempDir dir;
  EXPECT_EXIT(
      {
        logging::file_layer_in(dir.path());
        logging::fatal("Could not read items file");
      },
      testing::ExitedWithCode(EXIT_FAILURE),
      "fatal error at .*logging_test.cpp:[0-9]+: Could not read items file");
  EXPECT_THAT(
      read_file(dir / "client.log"),
      testing::ContainsRegex("ERROR logging: fatal error at .*: Could not read items file"));
}

// Background tasks are abandoned, not joined, when the program ends: one
// that logs under a new target while the process exits must not crash it.
TEST(LoggingDeathTest, TasksLoggingWhileTheProcessExits) {
  // `started` makes sure the thread is already logging when `std::exit` begins to destroy static
  // objects, and a new target on every pass keeps new loggers coming meanwhile. `std::exit` does
  // not destroy locals, so the thread can go on using `started` by reference.
  EXPECT_EXIT(
      {
        std::atomic<bool> started{false};
        std::thread([&started] {
          for (int i = 0;; ++i) {
            logging::logger(fmt::format("late::target{}", i))->debug("still here");
            started = true;
          }
        }).detach();
        while (!started) std::this_thread::yield();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
