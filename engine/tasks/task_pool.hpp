// A fixed set of worker threads for blocking and input/output work, and the
// process-wide pool the app and its plugins share. Jobs run in the order they
// were spawned (first come, first started); results come back through
// `Task` handles or channels, never by waiting in the frame loop. Once shut
// down, a pool takes no further job: a late spawn fails at once instead.
#pragma once

#include <engine/tasks/task.hpp>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

/// The failure of a task spawned after its pool was shut down; it never ran.
class TaskPoolShutDown : public std::runtime_error {
 public:
  TaskPoolShutDown() : std::runtime_error("the task pool is shut down") {}
};

/// A pool of worker threads running spawned functions.
class TaskPool {
 public:
  /// Starts `threads` workers (at least one).
  explicit TaskPool(std::size_t threads);
  /// Runs every job already spawned (including those spawned by running jobs,
  /// unless the pool was shut down) to its end, then joins the workers. A job
  /// that blocks forever therefore blocks the destructor: close its channels
  /// first.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  /// Queues `fn` to run on a worker and returns its handle. `fn` is moved
  /// into the pool; its result (or exception) is kept for the handle. After
  /// `shutdown`, `fn` is dropped unrun and the task fails with
  /// `TaskPoolShutDown`.
  template <class F>
  [[nodiscard("detach() a task whose result is not wanted")]] auto spawn(F&& fn)
      -> Task<std::invoke_result_t<std::decay_t<F>&>> {
    using T = std::invoke_result_t<std::decay_t<F>&>;
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    auto state = std::make_shared<detail::TaskState<Stored>>();
    if (!submit([state, job = std::forward<F>(fn)]() mutable { detail::run_task(*state, job); })) {
      state->finish(std::nullopt, std::make_exception_ptr(TaskPoolShutDown{}));
    }
    return Task<T>(std::move(state));
  }

  /// Stops taking jobs, then waits at most `limit` for every job spawned
  /// before (queued ones included) to end. True when they all did; the
  /// workers have then been joined. False when a job was still running at
  /// the limit: its worker is left running it, and destroying the pool would
  /// wait for it. Call from one thread that is not one of the pool's workers.
  bool shutdown(std::chrono::steady_clock::duration limit);

  std::size_t thread_count() const { return workers_.size(); }

  /// The jobs queued or running at this moment (a job counts until its
  /// captures are gone). Stale as soon as it is read; for tests and logs.
  std::size_t pending() const;

  /// Waits at most `limit` until nothing is queued or running. True when the
  /// pool went idle in time; a job spawned by a running job keeps it busy
  /// until that one ends too. Call from a thread that is not one of the
  /// pool's workers (a worker's own job would never end meanwhile).
  bool wait_idle(std::chrono::steady_clock::duration limit);

 private:
  /// False, leaving `job` unqueued, once the pool is shut down.
  bool submit(std::move_only_function<void()> job);
  void work();
  void join_workers();

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable idle_;
  std::deque<std::move_only_function<void()>> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  bool closed_ = false;
  std::vector<std::thread> workers_;
};

/// The process-wide pool for blocking and input/output work.
class IoTaskPool {
 public:
  /// Enough workers for the few long blocking jobs the client keeps (a game
  /// connection, web requests, file writes) next to short ones.
  static constexpr std::size_t thread_count = 4;

  /// The pool, created on first use (safe under concurrent first use). It is
  /// never destroyed: a task blocked on the network must not keep the program
  /// from ending. A program ends it with `shutdown` before it returns from
  /// main, so that no job runs into the clean-up of static objects.
  static TaskPool& get();
};

}  // namespace engine
