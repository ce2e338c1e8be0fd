#include <engine/time/time.hpp>

#include <algorithm>

namespace engine {

void Time::update(Nanos now) {
  // Clamp instead of trusting the caller: a negative delta would wind timers
  // back and drain the fixed-step accumulator below zero.
  now = std::max(now, last_update_);
  delta_ = now - last_update_;
  last_update_ = now;
  elapsed_ += delta_;
  overstep_ += delta_;
}

bool Time::set_fixed_step(Nanos step) {
  if (step <= Nanos{0}) return false;
  fixed_step_ = step;
  return true;
}

bool Time::expend_fixed() {
  if (overstep_ < fixed_step_) return false;
  overstep_ -= fixed_step_;
  fixed_elapsed_ += fixed_step_;
  return true;
}

}  // namespace engine
