// Entity observers attached through the command queue. UI builders only hold
// a command queue, and an observer on a node that does not exist yet must
// wait for the flush that creates the node; queued after the node's own
// commands, it is attached right after them.
#pragma once

#include <utility>

#include <engine/ecs/world.hpp>

namespace game_ui {

/// Queues `world.observe<E>(target, fn)`.
template <class E, class F>
void observe_later(engine::Commands& commands, engine::Entity target, F&& fn) {
  commands.queue([target, fn = std::forward<F>(fn)](engine::World& world) mutable {
    if (world.alive(target)) world.observe<E>(target, std::move(fn));
  });
}

}  // namespace game_ui
