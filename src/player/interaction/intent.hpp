// What the player chose to do to a thing of the world, whatever produced it
// (a click, a drag, the thing menu, a key, the action bar): walk there, look,
// move an item, use it, use it on something, attack. An intent that needs the
// player next to its tile first walks there on a searched path and waits in
// `PendingWalkAction`; everything else is sent at once. A walk or an intent
// sent at once drops an action still waiting, so an abandoned action never
// goes out later because the player happens to pass by.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include <engine/ecs/observer.hpp>

#include "agent/components.hpp"
#include "game_ui/window/ids.hpp"
#include "items/item.hpp"
#include "map/position.hpp"
#include "player/interaction/mode.hpp"
#include "player/interaction/use_kind.hpp"

namespace engine {
class World;
class Commands;
}  // namespace engine

namespace player::interaction::intent {

using map::position::Position;
using mode::ItemLocation;

namespace intents {
struct Walk {
  Position position;
  friend bool operator==(const Walk&, const Walk&) = default;
};
struct Look {
  ItemLocation location;
  friend bool operator==(const Look&, const Look&) = default;
};
struct MoveItem {
  std::uint8_t amount = 0;
  items::item::ItemId item_id;
  ItemLocation from;
  ItemLocation to;
  friend bool operator==(const MoveItem&, const MoveItem&) = default;
};
struct Use {
  items::item::ItemId item_id;
  ItemLocation location;
  /// The container window to reuse for the container this use opens.
  std::optional<game_ui::window::WindowId> window;
  friend bool operator==(const Use&, const Use&) = default;
};
struct UseWith {
  items::item::ItemId source_item_id;
  items::item::ItemId target_item_id;
  std::optional<agent::components::AgentId> target_agent;
  ItemLocation source;
  ItemLocation target;
  friend bool operator==(const UseWith&, const UseWith&) = default;
};
struct Attack {
  std::uint32_t seq = 0;
  /// None stops attacking.
  std::optional<agent::components::AgentId> agent_id;
  friend bool operator==(const Attack&, const Attack&) = default;
};
}  // namespace intents

/// An action the player chose on a thing (triggered globally).
struct InteractionIntent {
  using Walk = intents::Walk;
  using Look = intents::Look;
  using MoveItem = intents::MoveItem;
  using Use = intents::Use;
  using UseWith = intents::UseWith;
  using Attack = intents::Attack;

  std::variant<Walk, Look, MoveItem, Use, UseWith, Attack> value;
  friend bool operator==(const InteractionIntent&, const InteractionIntent&) = default;
};

/// The intent sent once the player stands next to `target` (a resource,
/// present only while it waits).
struct PendingWalkAction {
  InteractionIntent intent;
  Position target;
};

/// An item place as requests write it, and its stack index: a tile as it
/// is, a container slot as (0xFFFF, id, slot), the equipment as (0xFFFE,
/// wire slot, 0), an item named by id alone as (0xFFFE, 0xFFFF, 0).
std::pair<Position, std::uint8_t> place_of(const ItemLocation& location);

/// Queues the request of `intent` and its extra effect.
void send_intent(engine::Commands& commands, const InteractionIntent& intent);

/// Walks first where needed, else sends at once.
void on_interaction_intent(engine::World& world, engine::On<InteractionIntent>& event);

/// Sends the waiting intent once the player stands next to its tile with
/// nothing queued and nothing unanswered.
void fire_pending_action(engine::World& world);

/// Begins using an item: a use-with enters targeting, the others send a use.
void start_use(use_kind::UseKind kind, const ItemLocation& location, items::item::ItemId item_id,
               std::optional<game_ui::window::WindowId> window, engine::Commands& commands,
               mode::InteractionMode& mode);

}  // namespace player::interaction::intent
