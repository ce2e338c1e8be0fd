// The pace of presented frames where the window system will not wait for the
// display's vertical blank itself: each frame is held until its deadline, and
// the deadlines lie on a grid of the display's refresh rate counted from one
// anchor, so neither the lengths of the sleeps nor the rounding of a period
// make the pace drift. A frame that misses its deadline is not held, and the
// grid starts again from it, so a slow stretch is never followed by a burst.
// Pure arithmetic over time points: the window does the sleeping.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  using TimePoint = std::chrono::time_point<Clock, std::chrono::nanoseconds>;

  /// The rate paced to when the display does not say its own.
  static constexpr int kDefaultRate = 60;

  /// A pacer to `hz` frames a second; `kDefaultRate` when `hz` is unknown
  /// (0 or less).
  explicit FramePacer(int hz);

  /// The rate frames are paced to.
  int rate() const { return rate_; }

  /// A frame was presented at `now`: the point to hold it until before the
  /// next frame starts. The first frame, and a frame later than its
  /// deadline, are not held (`now` itself) and anchor a new grid.
  TimePoint hold_until(TimePoint now);

  /// Paces to `hz` (as the constructor reads it) from the next frame on,
  /// starting a new grid there.
  void set_rate(int hz);

 private:
  int rate_ = kDefaultRate;
  std::optional<TimePoint> anchor_;
  // Deadlines passed since the anchor.
  std::uint64_t frames_ = 0;
};

}  // namespace engine
