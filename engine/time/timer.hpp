// Countdown timers ticked by whoever owns them (systems, run conditions,
// animators). A once timer finishes a single time and stays finished; a
// repeating timer counts every whole period passed in a tick and carries the
// remainder into the next period, so no time is lost however long a tick is.
#pragma once

#include <engine/time/clock.hpp>

#include <cstdint>

namespace engine {

/// Whether a timer stops at its first completion or starts a new period.
enum class TimerMode { Once, Repeating };

/// A timer of a fixed duration with nanosecond precision.
///
/// A zero duration completes on every tick that is not paused (a repeating
/// one counts one completion per tick, not an unbounded number).
class Timer {
 public:
  /// A timer with nothing elapsed; a negative duration counts as zero.
  Timer(Nanos duration, TimerMode mode);

  /// Advances the timer by `delta` (a negative delta counts as zero) and
  /// records how many times it completed during this tick. A paused timer
  /// does not advance and completes nothing.
  Timer& tick(Nanos delta);

  /// Completions during the last tick: 0 or 1 for a once timer, any count for
  /// a repeating one (saturates at the largest 32-bit value).
  std::uint32_t times_finished_this_tick() const { return times_finished_this_tick_; }
  /// The last tick completed the timer at least once.
  bool just_finished() const { return times_finished_this_tick_ > 0; }
  /// A once timer: it has completed (and stays so until `reset`).
  /// A repeating timer: it completed during the last tick.
  bool finished() const { return finished_; }

  /// Time spent in the current period (a finished once timer holds its duration).
  Nanos elapsed() const { return elapsed_; }
  Nanos duration() const { return duration_; }
  /// Changes the length of the period. The time already elapsed is kept: a
  /// repeating timer that is now past its period completes on its next tick.
  void set_duration(Nanos duration);
  /// Share of the period elapsed, from 0 to 1 (1 for a zero duration).
  double fraction() const;
  /// Time left in the current period, never negative.
  Nanos remaining() const;
  TimerMode mode() const { return mode_; }

  /// Back to nothing elapsed and not finished; the paused flag is kept.
  void reset();
  void pause() { paused_ = true; }
  void unpause() { paused_ = false; }
  bool paused() const { return paused_; }

 private:
  Nanos duration_;
  Nanos elapsed_{0};
  TimerMode mode_;
  bool paused_ = false;
  bool finished_ = false;
  std::uint32_t times_finished_this_tick_ = 0;
};

}  // namespace engine
