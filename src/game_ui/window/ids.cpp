/*
 * Hands out window and dock ids by taking a counter's value and then advancing it; both counters
 * sit in one world resource, created on demand.
 */
#include "game_ui/window/ids.hpp"

namespace game_ui::window {

WindowId WindowId::next(engine::World& world) {
  auto& counters = world.init_resource<IdCounters>();
  return WindowId{counters.next_window++};
}

DockId DockId::next(engine::World& world) {
  auto& counters = world.init_resource<IdCounters>();
  const std::uint8_t current = counters.next_dock;
  counters.next_dock = static_cast<std::uint8_t>(current + 1);  // wraps from 255 to 0
  return DockId{current};
}

}  // namespace game_ui::window
