// The event that opens the context menu of the thing under the pointer: the
// item there and, when the creature index knows one, the creature on it. The
// click handling builds it; the thing menu reads it once and keeps a snapshot.
#pragma once

#include <optional>
#include <string>

#include <engine/ui/layout_types.hpp>

#include "agent/components.hpp"
#include "game_ui/window/ids.hpp"
#include "items/item.hpp"
#include "player/interaction/mode.hpp"
#include "player/interaction/use_kind.hpp"

namespace player::interaction::thing_menu {

/// The creature on the thing.
struct ThingAgent {
  std::string name;
  agent::components::AgentId id{};
  /// The player's own character.
  bool is_self = false;
  agent::components::AgentKind kind = agent::components::AgentKind::Creature;
};

/// Opens the thing menu at `position` (screen, logical pixels).
struct OpenThingMenu {
  /// The container window that shows the item, when it lies in one.
  std::optional<game_ui::window::WindowId> window;
  std::optional<ThingAgent> agent;
  mode::ItemLocation location;
  items::item::ItemId item_id{};
  std::optional<use_kind::UseKind> use_kind;
  engine::ui::Point position{};
};

}  // namespace player::interaction::thing_menu
