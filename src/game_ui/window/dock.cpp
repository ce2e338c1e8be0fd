/*
 * Finds docks and windows by scanning queries for the first match, with a null entity when nothing
 * matches. Ordered lists go through one stable sort: `windows_by_index` copies entity, identity
 * and index into a list, and `renumber_dock` writes fresh indices from that list. The drag code
 * sorts its preview positions the same way.
 */
#include "game_ui/window/dock.hpp"

#include <algorithm>

#include "logging.hpp"

namespace game_ui::window {

const std::shared_ptr<spdlog::logger>& log() {
  static const std::shared_ptr<spdlog::logger> logger = logging::logger("game_ui::window");
  return logger;
}

engine::Entity get_dock_by_id(engine::World& world, DockId id) {
  for (auto [e, dock] : world.query<engine::Entity, const UIWindowDock>()) {
    if (dock.id == id) return e;
  }
  return engine::Entity::null();
}

engine::Entity dragged_window(engine::World& world) {
  for (auto [e, intent] : world.query<engine::Entity, const DraggingIntent>()) return e;
  return engine::Entity::null();
}

engine::Entity find_window(engine::World& world, WindowId id) {
  for (auto [e, w] : world.query<engine::Entity, const UIWindow>()) {
    if (w.id == id) return e;
  }
  return engine::Entity::null();
}

void stable_sort_by_position(std::vector<DockedWindow>& windows) {
  std::stable_sort(
      windows.begin(), windows.end(),
      [](const DockedWindow& a, const DockedWindow& b) { return a.position < b.position; });
}

std::vector<DockedWindow> windows_by_index(engine::World& world, DockId dock) {
  std::vector<DockedWindow> out;
  for (auto [e, w, index] : world.query<engine::Entity, const UIWindow, const Index>()) {
    if (w.dock_id == dock) out.push_back({e, w, index.value});
  }
  stable_sort_by_position(out);
  return out;
}

void renumber_dock(engine::World& world, DockId dock) {
  // The order is fixed in a copy before any index is written, so the writes cannot disturb it.
  // Indices 0, 2, 2, 5 become 0, 1, 2, 3.
  const auto windows = windows_by_index(world, dock);
  for (std::size_t k = 0; k < windows.size(); ++k) {
    if (auto index = world.get_mut<Index>(windows[k].entity)) index.set_if_neq(Index{k});
  }
}

}  // namespace game_ui::window
