/*
 * Advances timers by adding each tick's delta to the elapsed time and comparing the result with
 * the duration. A tick first clears the completion count; then a once timer stops at its duration,
 * while a repeating one divides out the whole periods and keeps the remainder.
 */
#include <engine/time/timer.hpp>

#include <algorithm>
#include <limits>

namespace engine {

Timer::Timer(Nanos duration, TimerMode mode)
    : duration_(std::max(duration, Nanos{0})), mode_(mode) {}

Timer& Timer::tick(Nanos delta) {
  times_finished_this_tick_ = 0;
  if (paused_) {
    // A paused repeating timer did not complete in this tick; a finished once
    // timer stays finished.
    if (mode_ == TimerMode::Repeating) finished_ = false;
    return *this;
  }
  delta = std::max(delta, Nanos{0});

  if (mode_ == TimerMode::Once) {
    if (finished_) return *this;
    elapsed_ += delta;
    if (elapsed_ >= duration_) {
      elapsed_ = duration_;
      finished_ = true;
      times_finished_this_tick_ = 1;
    }
    return *this;
  }

  elapsed_ += delta;
  // Handled apart because the division and modulo below would divide by zero.
  if (duration_ == Nanos{0}) {
    elapsed_ = Nanos{0};
    finished_ = true;
    times_finished_this_tick_ = 1;
    return *this;
  }
  finished_ = elapsed_ >= duration_;
  if (finished_) {
    // With a 10 ns period, 7 ns elapsed and a 25 ns tick, 32 / 10 gives 3 completions and 2 ns
    // carried over.
    const auto periods = elapsed_ / duration_;
    constexpr auto most = std::numeric_limits<std::uint32_t>::max();
    times_finished_this_tick_ =
        periods > static_cast<std::int64_t>(most) ? most : static_cast<std::uint32_t>(periods);
    elapsed_ %= duration_;
  }
  return *this;
}

void Timer::set_duration(Nanos duration) { duration_ = std::max(duration, Nanos{0}); }

double Timer::fraction() const {
  if (duration_ == Nanos{0}) return 1.0;
  const double share =
      static_cast<double>(elapsed_.count()) / static_cast<double>(duration_.count());
  // After `set_duration` shortens the period, the elapsed time can exceed it until the next tick.
  return std::min(share, 1.0);
}

Nanos Timer::remaining() const { return std::max(duration_ - elapsed_, Nanos{0}); }

void Timer::reset() {
  elapsed_ = Nanos{0};
  finished_ = false;
  times_finished_this_tick_ = 0;
}

}  // namespace engine
