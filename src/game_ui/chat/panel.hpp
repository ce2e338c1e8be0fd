// The markers of the chat panel's nodes. The in-game screen builds the panel
// and puts them on its nodes; the chat finds the nodes it fills and scrolls
// by them, and does nothing where a marker is missing or doubled.
#pragma once

#include <tuple>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>

namespace game_ui::chat::panel {

/// The chat panel.
struct ChatRoot {};
/// The strip above the list: the tabs and the strip's buttons.
struct TabStripRoot {};
/// The row the tabs sit in.
struct TabsRow {};
/// The box of the strip's two buttons.
struct ChannelButtons {};
/// The list's scrolling view, with a `Node` and an `engine::ui::Hovered`.
struct MessagePanel {};
/// The column of rows, the view's only child.
struct MessageScroller {};

/// The one node carrying `Marker`, or null where none or several do.
template <class Marker>
engine::Entity find_node(engine::World& world) {
  auto found = world.query<engine::Entity>(engine::With<Marker>{}).single();
  return found ? *found : engine::Entity::null();
}

}  // namespace game_ui::chat::panel
