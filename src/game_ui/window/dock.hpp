// Finding docks and windows, and the ordering rule every window behaviour
// shares: windows sorted by a position with a stable sort, so windows with
// equal positions keep the window query's order (spawn order), which need
// not be their order on screen. Also the small helpers for the layout's
// physical pixels and for deferred removals that only warn when the entity
// has gone.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/node.hpp>

#include "game_ui/window/components.hpp"

namespace game_ui::window {

/// The toolkit's logger, "game_ui::window".
const std::shared_ptr<spdlog::logger>& log();

/// The first dock (in query order) named `id`, or null when none is.
engine::Entity get_dock_by_id(engine::World& world, DockId id);

/// The first window (in query order) with the id `id`, or null when none has it.
engine::Entity find_window(engine::World& world, WindowId id);

/// The window being dragged (the one with a `DraggingIntent`), or null.
engine::Entity dragged_window(engine::World& world);

/// A window of a dock with the position it is sorted by.
struct DockedWindow {
  engine::Entity entity{};
  UIWindow window{};
  std::size_t position = 0;
};

/// The windows of dock `dock` sorted by `Index`, stable.
std::vector<DockedWindow> windows_by_index(engine::World& world, DockId dock);

/// Gives the windows of dock `dock`, in `Index` order, the indices 0 to n-1.
void renumber_dock(engine::World& world, DockId dock);

/// Sorts by `position`, keeping the given order among equal positions.
void stable_sort_by_position(std::vector<DockedWindow>& windows);

/// A node's laid-out height in logical pixels.
inline float logical_height(const engine::ui::ComputedNode& node) {
  return node.size.height * node.inverse_scale_factor;
}

/// A node's on-screen position, its centre, in physical pixels.
inline engine::ui::Point screen_position(const engine::ui::ComputedNode& node) {
  return node.center();
}

/// The pixel value of a length, 0 for any other kind.
inline float px_or_zero(const engine::ui::Length& length) {
  return length.kind == engine::ui::Length::Kind::Px ? length.value : 0.0f;
}

/// Queues the removal of `T` from `entity`; an entity that has gone by then
/// only gives a warning.
template <class T>
void remove_later(engine::Commands& commands, engine::Entity entity, std::string_view what) {
  commands.queue([entity, what](engine::World& world) {
    if (!world.alive(entity)) {
      log()->warn("cannot remove {} from entity {}: it does not exist", what, entity);
      return;
    }
    world.remove<T>(entity);
  });
}

}  // namespace game_ui::window
