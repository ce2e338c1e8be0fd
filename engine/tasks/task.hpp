// The handle of a background task: the frame loop asks it whether the task has
// finished and takes the result once, never waiting. The result lives in a
// state shared by the handle and the running job, so either may go first; a
// failure that nobody will collect is logged instead of vanishing.
#pragma once

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

namespace detail {

/// Logs a task failure that no handle will ever collect.
void report_uncollected_failure(std::exception_ptr error) noexcept;

template <class R>
struct TaskState {
  std::mutex mutex;
  std::optional<R> value;
  std::exception_ptr error;
  bool finished = false;
  bool abandoned = false;  // the handle was detached or dropped

  void finish(std::optional<R> result, std::exception_ptr failure) {
    bool report = false;
    {
      std::lock_guard lock(mutex);
      value = std::move(result);
      error = failure;
      finished = true;
      report = abandoned && failure;
    }
    if (report) report_uncollected_failure(failure);
  }

  void abandon() {
    std::exception_ptr report;
    {
      std::lock_guard lock(mutex);
      abandoned = true;
      if (finished) report = std::exchange(error, nullptr);
      value.reset();
    }
    if (report) report_uncollected_failure(report);
  }
};

/// Runs `fn` and stores its value or the exception it threw into `state`.
template <class R, class F>
void run_task(TaskState<R>& state, F& fn) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
      fn();
      state.finish(std::monostate{}, nullptr);
    } else {
      state.finish(R(fn()), nullptr);
    }
  } catch (...) {
    state.finish(std::nullopt, std::current_exception());
  }
}

}  // namespace detail

class TaskPool;

/// Handle of a task spawned on a `TaskPool`, yielding a `T` (or nothing for
/// `void`). Move-only.
///
/// Dropping the handle without `detach` is safe and the same as detaching: the
/// task keeps running and its result is discarded. If a task whose handle is
/// gone throws, the failure is logged at error level under "engine::tasks".
template <class T>
class Task {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

 public:
  /// What `poll` gives: the value (or `true` for a `void` task) exactly once.
  using PollResult = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

  Task(Task&&) noexcept = default;
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { release(); }

  /// The task has ended, with a value or with a failure. Never waits.
  bool is_finished() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->finished;
  }

  /// Never waits. Gives the result the first time it is asked after the task
  /// finished; if the task threw, rethrows that exception instead (once).
  /// Gives nothing (`std::nullopt` / `false`) while the task runs and after
  /// the result was taken.
  PollResult poll() {
    std::optional<Stored> taken;
    std::exception_ptr failure;
    if (state_) {
      std::lock_guard lock(state_->mutex);
      if (state_->finished) {
        failure = std::exchange(state_->error, nullptr);
        taken = std::exchange(state_->value, std::nullopt);
      }
    }
    if (failure) std::rethrow_exception(failure);
    if constexpr (std::is_void_v<T>) {
      return taken.has_value();
    } else {
      return taken;
    }
  }

  /// Lets the task run to its end unobserved; the handle becomes empty.
  void detach() { release(); }

 private:
  friend class TaskPool;
  explicit Task(std::shared_ptr<detail::TaskState<Stored>> state) : state_(std::move(state)) {}

  void release() {
    if (state_) std::exchange(state_, nullptr)->abandon();
  }

  std::shared_ptr<detail::TaskState<Stored>> state_;
};

}  // namespace engine
