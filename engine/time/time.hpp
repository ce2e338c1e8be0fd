// The frame clock the app keeps as a resource: the last frame's delta, the
// frame time elapsed so far, the real time since start-up, and the fixed-step
// accumulator that decides how many fixed steps a frame runs. The app calls
// `update` once per frame with its clock's instant; the delta is never
// negative, so timers driven by it never run backwards.
#pragma once

#include <engine/time/clock.hpp>

namespace engine {

/// Frame and fixed-step time. Plain value: copyable, no clock inside.
///
/// The frame clock is not scaled or paused: `delta` and `elapsed` follow the
/// real clock one to one, while `real_elapsed` is always measured from the
/// start instant, for code that must never be affected by the game clock.
class Time {
 public:
  /// 1/64 s, exact in nanoseconds.
  static constexpr Nanos default_fixed_step{15'625'000};

  /// A clock that started at `start` (an instant of the app's `Clock`).
  explicit Time(Nanos start = Nanos{0}) : start_(start), last_update_(start) {}

  /// Moves the frame clock to `now`: the delta is the time since the previous
  /// update (since the start for the first one). The delta is also added to the
  /// fixed-step accumulator. An instant earlier than the previous one counts as
  /// a zero delta.
  void update(Nanos now);

  /// Length of the last frame.
  Nanos delta() const { return delta_; }
  /// Sum of all frame deltas so far.
  Nanos elapsed() const { return elapsed_; }
  /// Time since the start instant, as of the last update.
  Nanos real_elapsed() const { return last_update_ - start_; }

  /// Length of one fixed step; what a fixed-step system advances by.
  Nanos fixed_step() const { return fixed_step_; }
  /// Changes the fixed step. A step that is not positive is refused (it would
  /// make the fixed loop endless) and false is returned.
  [[nodiscard]] bool set_fixed_step(Nanos step);
  /// Time accumulated towards the next fixed step.
  Nanos fixed_overstep() const { return overstep_; }
  /// Sum of the fixed steps run so far.
  Nanos fixed_elapsed() const { return fixed_elapsed_; }
  /// Takes one fixed step out of the accumulator if a whole step is there and
  /// returns true; returns false otherwise. The app runs its fixed-step
  /// schedule once per true.
  bool expend_fixed();

 private:
  Nanos start_;
  Nanos last_update_;
  Nanos delta_{0};
  Nanos elapsed_{0};
  Nanos fixed_step_ = default_fixed_step;
  Nanos overstep_{0};
  Nanos fixed_elapsed_{0};
};

}  // namespace engine
