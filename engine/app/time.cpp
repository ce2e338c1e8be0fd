/*
 * Feeds capped frame time into an accumulator and drains it one fixed step per call.
 */
#include <engine/app/time.hpp>

#include <algorithm>

#include <engine/fatal.hpp>

namespace engine {

void advance_clocks(AppTime& time, std::chrono::nanoseconds real_delta) {
  real_delta = std::max(real_delta, std::chrono::nanoseconds{0});
  time.real.delta = real_delta;
  time.real.elapsed += real_delta;
  // With the default settings a 400 ms frame adds 250 ms, exactly sixteen steps of 15.625 ms.
  const auto virtual_delta = std::min(real_delta, std::max(time.max_delta, std::chrono::nanoseconds{0}));
  time.virt.delta = virtual_delta;
  time.virt.elapsed += virtual_delta;
  time.fixed_overstep += virtual_delta;
}

bool take_fixed_step(AppTime& time) {
  if (time.fixed_step.count() <= 0) fatal("the fixed time step must be longer than zero");
  // An overstep equal to the step still counts, leaving zero.
  if (time.fixed_overstep < time.fixed_step) return false;
  time.fixed_overstep -= time.fixed_step;
  time.fixed.delta = time.fixed_step;
  time.fixed.elapsed += time.fixed_step;
  return true;
}

}  // namespace engine
