// Questions tests ask of a world: which entities below a node carry a
// component, and which events were triggered since a point in a test.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <engine/ecs/world.hpp>

namespace test_support {

/// The entities below `root` (itself included) carrying `C`, in tree order.
template <class C>
std::vector<engine::Entity> find_below(const engine::World& world, engine::Entity root) {
  std::vector<engine::Entity> out;
  std::function<void(engine::Entity)> walk = [&](engine::Entity e) {
    if (world.has<C>(e)) out.push_back(e);
    if (const auto* kids = world.children(e))
      for (engine::Entity k : *kids) walk(k);
  };
  walk(root);
  return out;
}

/// Every `E` triggered in `world` from now on, in order.
template <class E>
std::shared_ptr<std::vector<E>> record_events(engine::World& world) {
  auto seen = std::make_shared<std::vector<E>>();
  world.add_observer<E>([seen](engine::World&, engine::On<E>& on) { seen->push_back(on.event()); });
  return seen;
}

}  // namespace test_support
