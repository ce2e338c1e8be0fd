// Where an app reads the time of each frame from: the steady clock when the
// program runs for real, a manually advanced clock in tests. Readings only
// ever move forward; the app turns the step between two readings into the
// frame's delta.
#pragma once

#include <chrono>

namespace engine {

/// A monotonic clock the app samples once per frame.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  /// Time since an arbitrary fixed origin.
  virtual std::chrono::nanoseconds now() = 0;
};

/// The system's steady clock.
class SteadyTimeSource final : public TimeSource {
 public:
  std::chrono::nanoseconds now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
  }
};

/// A clock that moves only when told to; starts at zero.
class ManualTimeSource final : public TimeSource {
 public:
  std::chrono::nanoseconds now() override { return now_; }
  /// Moves the clock forward; a negative step is ignored.
  void advance(std::chrono::nanoseconds step) {
    if (step.count() > 0) now_ += step;
  }

 private:
  std::chrono::nanoseconds now_{0};
};

}  // namespace engine
