// Sources of "now" for the frame clock. The app reads one `Clock` per frame;
// production uses the monotonic system clock, tests a manual one they move by
// hand. Instants are nanoseconds since the clock's own epoch and never go
// backwards.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace engine {

/// Durations and instants of the engine's clocks, in whole nanoseconds.
using Nanos = std::chrono::nanoseconds;

/// A monotonic source of instants.
class Clock {
 public:
  virtual ~Clock() = default;
  /// The current instant: nanoseconds since this clock's epoch.
  virtual Nanos now() const = 0;
};

/// The system's monotonic clock (unaffected by wall-clock changes).
class SteadyClock final : public Clock {
 public:
  Nanos now() const override;
};

/// A clock that moves only when told to; starts at `start`. Safe to advance
/// from one thread while another reads it.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(Nanos start = Nanos{0}) : now_(start.count()) {}
  Nanos now() const override { return Nanos{now_.load(std::memory_order_acquire)}; }
  /// Moves the clock forward by `by`; a negative amount is ignored, so the
  /// clock stays monotonic like a real one.
  void advance(Nanos by) {
    if (by > Nanos{0}) now_.fetch_add(by.count(), std::memory_order_acq_rel);
  }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace engine
