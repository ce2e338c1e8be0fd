#include <engine/app/condition.hpp>

#include <optional>

#include <engine/app/schedule_clock.hpp>
#include <engine/time/time.hpp>
#include <engine/time/timer.hpp>

namespace engine {

Condition and_(Condition a, Condition b) {
  return
      [a = std::move(a), b = std::move(b)](World& world) mutable { return a(world) && b(world); };
}

Condition or_(Condition a, Condition b) {
  return
      [a = std::move(a), b = std::move(b)](World& world) mutable { return a(world) || b(world); };
}

Condition not_(Condition c) {
  return [c = std::move(c)](World& world) mutable { return !c(world); };
}

Condition on_timer(Nanos period) {
  return [timer = Timer(period, TimerMode::Repeating)](World& world) mutable {
    if (!world.has_resource<Time>()) return false;
    return timer.tick(schedule_delta(world)).just_finished();
  };
}

Condition on_real_timer(Nanos period) {
  // Stepped by the real clock's progress since the previous evaluation rather
  // than by the frame's delta, so several evaluations in one frame
  // (FixedUpdate) do not count that frame several times.
  return [timer = Timer(period, TimerMode::Repeating),
          last = std::optional<Nanos>{}](World& world) mutable {
    auto* time = world.resource<Time>();
    if (!time) return false;
    const Nanos now = time->real_elapsed();
    const Nanos step = last ? now - *last : time->delta();
    last = now;
    return timer.tick(step).just_finished();
  };
}

}  // namespace engine
