// Running plain system functions against a world the way the scheduler
// does: each run in its own change-detection window, its queued commands
// applied right after it.
#pragma once

#include <utility>

#include <engine/ecs/world.hpp>

namespace core_tests {

/// Runs `system` as one scheduled run whose previous run was at `last`;
/// gives the tick to pass as `last` next time.
template <class F>
engine::Tick run_system(engine::World& world, engine::Tick last, F&& system) {
  const engine::Tick now = world.begin_run(last);
  std::forward<F>(system)(world);
  world.flush();
  world.end_run();
  return now;
}

}  // namespace core_tests
