// The entry of every test program: the tests run in a home of their own,
// made before the first test and removed after the last.
#include <chrono>
#include <optional>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/tasks/task_pool.hpp>

#include "support/private_home.hpp"

int main(int argc, char** argv) {
  // A death test's child is this program started again by its parent, which
  // already runs in a home of its own; the child keeps that one, since it
  // ends without removing anything.
  bool death_test_child = false;
  for (int i = 1; i < argc; ++i)
    death_test_child |= std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test");
  std::optional<support::PrivateHome> home;
  if (!death_test_child) home.emplace();
  testing::InitGoogleMock(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // As in the client: a job a test left behind (a connection still closing
  // its stream, say) ends before the libraries' exit handlers free what it
  // uses. Its own deadlines bound the wait.
  engine::IoTaskPool::get().shutdown(std::chrono::seconds(30));
  return result;
}
