// Running one system function on a bare world the way the scheduler runs it:
// in a change-detection window of its own, with the commands it queued
// applied right after it. For tests of a system without an app around it.
#pragma once

#include <utility>

#include <engine/ecs/tick.hpp>
#include <engine/ecs/world.hpp>

namespace engine::testing {

/// Runs `system` as one scheduled run whose previous run was at `last`
/// (0: it never ran, so everything counts as added and changed); gives the
/// tick to pass as `last` next time.
/// `last = run_system(world, last, move_player);`
template <class F>
Tick run_system(World& world, Tick last, F&& system) {
  const Tick now = world.begin_run(last);
  std::forward<F>(system)(world);
  world.end_run();
  world.flush();
  return now;
}

/// Runs `system` once, as its first scheduled run.
template <class F>
void run_system_once(World& world, F&& system) {
  run_system(world, Tick{0}, std::forward<F>(system));
}

}  // namespace engine::testing
