// A fixed set of worker threads for blocking and input/output work, and the
// process-wide pool the app and its plugins share. Jobs run in the order they
// were spawned (first come, first started); results come back through
// `Task` handles or channels, never by waiting in the frame loop.
#pragma once

#include <engine/tasks/task.hpp>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

/// A pool of worker threads running spawned functions.
class TaskPool {
 public:
  /// Starts `threads` workers (at least one).
  explicit TaskPool(std::size_t threads);
  /// Runs every job already spawned (including those spawned by running jobs)
  /// to its end, then joins the workers. A job that blocks forever therefore
  /// blocks the destructor: close its channels first.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  /// Queues `fn` to run on a worker and returns its handle. `fn` is moved
  /// into the pool; its result (or exception) is kept for the handle.
  template <class F>
  [[nodiscard("detach() a task whose result is not wanted")]] auto spawn(F&& fn)
      -> Task<std::invoke_result_t<std::decay_t<F>&>> {
    using T = std::invoke_result_t<std::decay_t<F>&>;
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    auto state = std::make_shared<detail::TaskState<Stored>>();
    submit([state, job = std::forward<F>(fn)]() mutable { detail::run_task(*state, job); });
    return Task<T>(std::move(state));
  }

  std::size_t thread_count() const { return workers_.size(); }

 private:
  void submit(std::move_only_function<void()> job);
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::move_only_function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

/// The process-wide pool for blocking and input/output work.
class IoTaskPool {
 public:
  /// Enough workers for the few long blocking jobs the client keeps (a game
  /// connection, web requests, file writes) next to short ones.
  static constexpr std::size_t thread_count = 4;

  /// The pool, created on first use (safe under concurrent first use). It is
  /// never destroyed: jobs still running when the process exits are abandoned
  /// rather than waited for, so a task blocked on the network cannot keep the
  /// program from ending.
  static TaskPool& get();
};

}  // namespace engine
