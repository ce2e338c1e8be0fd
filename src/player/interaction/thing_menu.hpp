// The context menu of a thing on the game view: look at it, use it, attack
// or stop attacking its creature, message another player, copy the
// creature's name. The menu keeps a snapshot of the thing as it was when it
// opened, with one action per entry (none for a separator), so a pick's
// position always names the action it was offered with.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <engine/ecs/observer.hpp>

#include "agent/components.hpp"
#include "game_ui/context_menu.hpp"
#include "game_ui/window/ids.hpp"
#include "items/item.hpp"
#include "player/interaction/mode.hpp"
#include "player/interaction/thing_menu_events.hpp"
#include "player/interaction/use_kind.hpp"

namespace engine {
class World;
}
namespace network::events {
struct RemoveAgent;
}

namespace player::interaction::thing_menu {

namespace actions {
struct Look {
  friend bool operator==(const Look&, const Look&) = default;
};
struct Use {
  use_kind::UseKind kind = use_kind::UseKind::Use;
  friend bool operator==(const Use&, const Use&) = default;
};
struct Attack {
  agent::components::AgentId agent;
  friend bool operator==(const Attack&, const Attack&) = default;
};
struct StopAttack {
  agent::components::AgentId agent;
  friend bool operator==(const StopAttack&, const StopAttack&) = default;
};
struct Message {
  std::string name;
  friend bool operator==(const Message&, const Message&) = default;
};
struct CopyName {
  std::string name;
  friend bool operator==(const CopyName&, const CopyName&) = default;
};
}  // namespace actions

/// What one menu entry does.
struct ThingAction {
  using Look = actions::Look;
  using Use = actions::Use;
  using Attack = actions::Attack;
  using StopAttack = actions::StopAttack;
  using Message = actions::Message;
  using CopyName = actions::CopyName;

  std::variant<Look, Use, Attack, StopAttack, Message, CopyName> value;
  friend bool operator==(const ThingAction&, const ThingAction&) = default;
};

/// On the root of an open thing menu: the thing it was opened on and one
/// action per entry, in entry order (none for a separator).
struct ThingMenu {
  std::optional<game_ui::window::WindowId> window;
  std::optional<ThingAgent> agent;
  mode::ItemLocation location;
  items::item::ItemId item_id{};
  std::optional<use_kind::UseKind> use_kind;
  std::vector<std::optional<ThingAction>> actions;
};

/// Puts `text` on the system clipboard.
struct CopyToClipboard {
  std::string text;
};

/// Opens the thing's menu at the pointer.
void on_open_thing_menu(engine::World& world, engine::On<OpenThingMenu>& event);

/// Performs the picked entry of a thing menu; picks of other menus and of
/// separators are left alone.
void on_thing_menu_picked(engine::World& world,
                          engine::On<game_ui::context_menu::ContextMenuPicked>& event);

/// Closes the menus opened on the creature that left the client's view.
void close_thing_menu_when_its_agent_leaves(engine::World& world,
                                            engine::On<network::events::RemoveAgent>& event);

/// Puts the text on the system clipboard; a refusal is only logged.
void on_copy_to_clipboard(engine::World& world, engine::On<CopyToClipboard>& event);

}  // namespace player::interaction::thing_menu
