/*
 * Picks the step from two world resources; a world without ScheduleClock gets the frame's delta.
 */
#include <engine/app/schedule_clock.hpp>

#include <engine/time/time.hpp>

namespace engine {

Nanos schedule_delta(const World& world) {
  auto* time = world.resource<Time>();
  if (!time) return Nanos{0};
  auto* clock = world.resource<ScheduleClock>();
  return clock && clock->in_fixed_update ? time->fixed_step() : time->delta();
}

}  // namespace engine
