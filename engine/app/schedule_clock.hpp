// Which clock the running schedule lives by. FixedUpdate steps by the fixed
// step, every other schedule by the frame's delta; code shared between
// schedules (run conditions, helpers) asks here instead of guessing.
#pragma once

#include <engine/ecs/world.hpp>
#include <engine/time/clock.hpp>

namespace engine {

/// Resource the app keeps; `in_fixed_update` is true while FixedUpdate runs.
struct ScheduleClock {
  bool in_fixed_update = false;
};

/// The running schedule's step: the fixed step inside FixedUpdate, the
/// frame's delta elsewhere, zero when the world has no `Time`.
Nanos schedule_delta(const World& world);

}  // namespace engine
