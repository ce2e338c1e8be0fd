#include <engine/testing/wait.hpp>

#include <thread>

#include <engine/tasks/task_pool.hpp>

namespace engine::testing {

namespace {

// The longest a single pause between two checks lasts while the pool is busy.
constexpr auto kLongestPause = std::chrono::milliseconds(1);

// Lets background work move on before the next check: wakes as soon as the
// I/O pool goes idle; gives up the processor once when it already is.
void let_background_work_run() {
  TaskPool& pool = IoTaskPool::get();
  if (pool.pending() > 0) {
    (void)pool.wait_idle(kLongestPause);
  } else {
    std::this_thread::yield();
  }
}

}  // namespace

bool wait_for_io_idle(std::chrono::steady_clock::duration limit) {
  return IoTaskPool::get().wait_idle(limit);
}

bool step_until(TestApp& app, const std::function<bool()>& done,
                std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    let_background_work_run();
    app.step();
  }
  return true;
}

bool wait_until(const std::function<bool()>& done, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    let_background_work_run();
  }
  return true;
}

}  // namespace engine::testing
