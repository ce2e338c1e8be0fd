#include <engine/tasks/lazy.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::atomic<int> global_builds{0};

// The shape of a process-wide value: a constant-initialised global, so it is
// usable from any other global's initialiser without ordering trouble.
constinit engine::Lazy global_name{[] {
  ++global_builds;
  return std::string("velmoran");
}};

TEST(Lazy, GlobalIsBuiltOnFirstUseOnly) {
  // Nothing else touches the global, so only a repeated run finds it built.
  static bool ran_before = false;
  if (!ran_before) {
    EXPECT_EQ(global_builds.load(), 0);
  }
  ran_before = true;
  EXPECT_EQ(*global_name, "velmoran");
  EXPECT_EQ(global_name->size(), 8u);
  EXPECT_EQ(global_builds.load(), 1);
}

TEST(Lazy, ConcurrentFirstUseBuildsOnce) {
  std::atomic<int> builds{0};
  std::atomic<bool> go{false};
  auto count_build = [&builds] {
    ++builds;
    return std::vector<int>(1000, 7);
  };
  engine::Lazy<std::vector<int>, decltype(count_build)> value{count_build};

  std::vector<std::future<const std::vector<int>*>> callers;
  for (int i = 0; i < 8; ++i) {
    callers.push_back(std::async(std::launch::async, [&] {
      while (!go.load()) std::this_thread::yield();
      return &value.get();
    }));
  }
  go = true;
  const auto* first = callers[0].get();
  for (std::size_t i = 1; i < callers.size(); ++i) EXPECT_EQ(callers[i].get(), first);
  EXPECT_EQ(builds.load(), 1);
  EXPECT_EQ(first->size(), 1000u);
}

TEST(Lazy, FailedBuildIsRetriedOnNextUse) {
  int attempts = 0;
  engine::Lazy value{[&attempts] {
    if (++attempts == 1) throw std::runtime_error("not yet");
    return attempts;
  }};
  EXPECT_THROW(value.get(), std::runtime_error);
  EXPECT_EQ(value.get(), 2);
  EXPECT_EQ(value.get(), 2);
}

}  // namespace
