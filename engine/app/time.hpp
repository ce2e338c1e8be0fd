// The app's clocks, kept in one resource and advanced at the start of every
// frame: real time (wall clock, unscaled), virtual time (real time with each
// frame's step capped, which drives gameplay and `on_timer`) and the fixed
// clock of FixedUpdate, which advances in whole steps taken from an
// accumulator of virtual time, so the remainder carries into the next frame.
#pragma once

#include <chrono>

namespace engine {

/// One clock's step and total.
struct ClockReading {
  std::chrono::nanoseconds delta{0};
  std::chrono::nanoseconds elapsed{0};

  double delta_seconds() const { return std::chrono::duration<double>(delta).count(); }
  double elapsed_seconds() const { return std::chrono::duration<double>(elapsed).count(); }
};

/// The resource holding the app's clocks.
struct AppTime {
  /// Wall-clock time between frames.
  ClockReading real;
  /// Gameplay time: real time, but no frame counts for more than `max_delta`
  /// (a long stall must not unleash hundreds of fixed steps at once).
  ClockReading virt;
  /// Advanced by `fixed_step` for each run of FixedUpdate.
  ClockReading fixed;
  /// Length of one fixed step (1/64 s unless changed).
  std::chrono::nanoseconds fixed_step = std::chrono::microseconds{15625};
  /// The largest virtual step of one frame.
  std::chrono::nanoseconds max_delta = std::chrono::milliseconds{250};
  /// Virtual time not yet consumed by fixed steps.
  std::chrono::nanoseconds fixed_overstep{0};
  /// True while FixedUpdate runs.
  bool in_fixed_step = false;

  /// The clock the running schedule lives by: the fixed clock inside
  /// FixedUpdate, virtual time everywhere else.
  const ClockReading& current() const { return in_fixed_step ? fixed : virt; }
  std::chrono::nanoseconds delta() const { return current().delta; }
  std::chrono::nanoseconds elapsed() const { return current().elapsed; }
  double delta_seconds() const { return current().delta_seconds(); }
  double elapsed_seconds() const { return current().elapsed_seconds(); }
};

/// Starts a frame whose real step is `real_delta` (negative counts as zero).
void advance_clocks(AppTime& time, std::chrono::nanoseconds real_delta);

/// Takes one fixed step from the accumulator when a whole step is there:
/// advances the fixed clock and returns true; otherwise returns false.
/// A non-positive `fixed_step` stops the program (it would never end).
bool take_fixed_step(AppTime& time);

}  // namespace engine
