#include <engine/app/condition.hpp>

#include <optional>

namespace engine {

namespace {

// Adds `step` to `accumulated`; true when a period completed, keeping the
// part of the step beyond the last whole period.
bool complete_periods(std::chrono::nanoseconds& accumulated, std::chrono::nanoseconds step,
                      std::chrono::nanoseconds period) {
  if (period.count() <= 0) return true;
  accumulated += step;
  if (accumulated < period) return false;
  accumulated %= period;
  return true;
}

}  // namespace

Condition and_(Condition a, Condition b) {
  return [a = std::move(a), b = std::move(b)](World& world) mutable { return a(world) && b(world); };
}

Condition or_(Condition a, Condition b) {
  return [a = std::move(a), b = std::move(b)](World& world) mutable { return a(world) || b(world); };
}

Condition not_(Condition c) {
  return [c = std::move(c)](World& world) mutable { return !c(world); };
}

Condition on_timer(std::chrono::nanoseconds period) {
  return [period, accumulated = std::chrono::nanoseconds{0}](World& world) mutable {
    auto* time = world.resource<AppTime>();
    if (!time) return false;
    return complete_periods(accumulated, time->delta(), period);
  };
}

Condition on_real_timer(std::chrono::nanoseconds period) {
  // Measured from the real clock's total rather than its per-frame step, so
  // several evaluations in one frame (FixedUpdate) do not count the frame twice.
  return [period, accumulated = std::chrono::nanoseconds{0},
          last = std::optional<std::chrono::nanoseconds>{}](World& world) mutable {
    auto* time = world.resource<AppTime>();
    if (!time) return false;
    const auto now = time->real.elapsed;
    const auto step = last ? now - *last : time->real.delta;
    last = now;
    return complete_periods(accumulated, step, period);
  };
}

}  // namespace engine
