#include <engine/tasks/task_pool.hpp>

#include <spdlog/spdlog.h>

#include <engine/log.hpp>

#include <algorithm>

namespace engine {

namespace detail {

void report_uncollected_failure(std::exception_ptr error) noexcept {
  try {
    std::string what = "unknown exception";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {}
    engine::logger("engine::tasks")->error("a detached task failed: {}", what);
  } catch (...) {
    // Logging itself failed; there is nowhere left to report to.
  }
}

}  // namespace detail

TaskPool::TaskPool(std::size_t threads) {
  threads = std::max<std::size_t>(threads, 1);
  workers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  join_workers();
}

bool TaskPool::submit(std::move_only_function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    queue_.push_back(std::move(job));
  }
  ready_.notify_one();
  return true;
}

bool TaskPool::shutdown(std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  {
    std::unique_lock lock(mutex_);
    closed_ = true;
    stopping_ = true;
    ready_.notify_all();
    const bool drained =
        idle_.wait_until(lock, deadline, [this] { return queue_.empty() && running_ == 0; });
    if (!drained) return false;
  }
  // Every worker is on its way out: nothing is queued and nothing can be.
  join_workers();
  return true;
}

std::size_t TaskPool::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size() + running_;
}

bool TaskPool::wait_idle(std::chrono::steady_clock::duration limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return queue_.empty() && running_ == 0; });
}

void TaskPool::join_workers() {
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void TaskPool::work() {
  for (;;) {
    std::move_only_function<void()> job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // While stopping, keep draining: a worker leaves only once nothing is
      // queued. A job spawned by a running job is picked up by that job's own
      // worker at the latest, so nothing spawned is ever stranded.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    job();
    // The job's captures go before the pool counts it as ended, so a drained
    // pool holds nothing of its jobs.
    job = nullptr;
    {
      std::lock_guard lock(mutex_);
      --running_;
      if (running_ == 0 && queue_.empty()) idle_.notify_all();
    }
  }
}

TaskPool& IoTaskPool::get() {
  // Deliberately leaked; see the header.
  static TaskPool* pool = new TaskPool(thread_count);
  return *pool;
}

}  // namespace engine
