#include "logging.hpp"

#include <atomic>
#include <regex>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace {

using support::read_file;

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

  const auto text = read_file(dir / "client.log");
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find("dropped by the filter"), std::string::npos);
  const std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z +(INFO|WARN) [a-z:]+: .*)");
  std::istringstream lines(text);
  std::vector<std::string> seen;
  for (std::string l; std::getline(lines, l);) {
    EXPECT_TRUE(std::regex_match(l, line)) << l;
    seen.push_back(l.substr(l.find(' ') + 1));
  }
  EXPECT_THAT(seen, testing::ElementsAre(" INFO network::systems: sending msg: 7",
                                         " WARN minimap: failed"));
}

TEST(Logging, EachStartKeepsThePreviousRunsLog) {
  support::TempDir dir;
  const auto log = logging::logger("rotation");
  const auto current = dir / "client.log";
  const auto old = dir / "client.old.log";

  ASSERT_TRUE(logging::file_layer_in(dir.path()));
  log->info("first run");
  EXPECT_FALSE(std::filesystem::exists(old));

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
  support::write_file(dir / "blocker", "");
  EXPECT_EQ(logging::file_layer_in(dir / "blocker/Velmoran"), nullptr);
}

TEST(LoggingDeathTest, UncaughtExceptionIsLoggedBeforeTheDefaultReport) {
  support::TempDir dir;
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
