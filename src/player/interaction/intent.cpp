/*
 * Turns a chosen interaction into a network message, either at once or after a walk.
 * `on_interaction_intent` makes that choice: it works out which tiles the player must stand
 * beside, and if one is too far it fills the movement queue and stores the intent in
 * `PendingWalkAction`. `fire_pending_action` looks at that resource and the queue later and sends
 * the intent when the walk has ended beside the stored tile. Both routes end in `send_intent`,
 * which writes item places through `place_of`. `start_use` comes earlier in the chain and either
 * triggers a use intent or switches the mode to targeting.
 */
#include "player/interaction/intent.hpp"

#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>

#include "core/items.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "player/components.hpp"
#include "player/interaction/item_drag.hpp"
#include "player/movement.hpp"
#include "player/pathfinding.hpp"

namespace player::interaction::intent {

namespace {

namespace client = network::messages::client;
using components::Player;
using mode::ContainerNavTarget;
using mode::InteractionMode;

constexpr std::uint16_t kContainerX = 0xFFFF;
// Shared by equipped items and items named by id alone; the y value tells them apart, a slot id
// for the first and 0xFFFF for the second.
constexpr std::uint16_t kEquipmentX = 0xFFFE;

// Null for an item that lies on no map tile, which `tiles_to_reach` takes as nothing to walk to.
// The pointer leads into `location` and must not outlive it.
const Position* tile_of(const ItemLocation& location) {
  const auto* tile = std::get_if<ItemLocation::Tile>(&location.value);
  return tile ? &tile->position : nullptr;
}

// Returns a copy of the position, or nothing when the query yields no single player; both callers
// then stop without sending.
std::optional<Position> player_position(engine::World& world) {
  auto found = world.query<const Player, const Position>().single();
  if (!found) return std::nullopt;
  return std::get<1>(*found);
}

// An item without a config, or a world without the configs, counts as no rune, so its target tile
// must then be reached on foot.
bool is_rune(engine::World& world, items::item::ItemId id) {
  const auto* configs = world.resource<core::items::ItemConfigs>();
  const auto config = configs ? configs->get(id) : nullptr;
  return config && config->has_flag(items::item::ItemFlag::Rune);
}

// The tiles the player must stand next to before the intent may go out.
std::vector<Position> tiles_to_reach(engine::World& world, const InteractionIntent& intent) {
  // Holds at most two tiles, a use-with's source before its target. The order matters because the
  // caller takes `tiles.back()` as the tile to wait for.
  std::vector<Position> tiles;
  if (const auto* use = std::get_if<InteractionIntent::Use>(&intent.value)) {
    if (const auto* p = tile_of(use->location)) tiles.push_back(*p);
  } else if (const auto* move = std::get_if<InteractionIntent::MoveItem>(&intent.value)) {
    // Only the tile the item is taken from counts; the destination may be far away.
    if (const auto* p = tile_of(move->from)) tiles.push_back(*p);
  } else if (const auto* with = std::get_if<InteractionIntent::UseWith>(&intent.value)) {
    const bool rune = is_rune(world, with->source_item_id);
    if (const auto* p = tile_of(with->source)) tiles.push_back(*p);
    // A rune works from a distance, so its target adds no tile. A rune in a container aimed at a
    // distant tile gives an empty list and goes out at once, while another item from that
    // container gives one tile, the target.
    if (const auto* p = tile_of(with->target); p && !rune) tiles.push_back(*p);
  }
  return tiles;
}

// Sends at once; an action still waiting for an earlier walk is dropped, and
// with it the walk's target, so a refused step never searches its way back
// to the abandoned thing. A plain walk under way keeps its target.
void send_now(engine::World& world, const InteractionIntent& intent) {
  auto& commands = world.commands();
  // The movement queue is not touched here, so steps already queued still run.
  if (world.has_resource<PendingWalkAction>()) {
    commands.remove_resource<PendingWalkAction>();
    commands.remove_resource<pathfinding::AutoWalkTarget>();
  }
  send_intent(commands, intent);
}

}  // namespace

std::pair<Position, std::uint8_t> place_of(const ItemLocation& location) {
  struct Visitor {
    std::pair<Position, std::uint8_t> operator()(const ItemLocation::Tile& t) const {
      // The stack index travels as one byte, so it keeps its value only up to 255.
      return {t.position, static_cast<std::uint8_t>(t.stack_index)};
    }
    std::pair<Position, std::uint8_t> operator()(const ItemLocation::Container& c) const {
      // Slot 5 of container 3 becomes (0xFFFF, 3, 5) with stack index 0; the slot is narrowed to
      // one byte as well.
      return {{kContainerX, c.container_id, static_cast<std::uint8_t>(c.slot)}, 0};
    }
    std::pair<Position, std::uint8_t> operator()(const ItemLocation::Inventory& i) const {
      return {{kEquipmentX, items::item::slot_to_id(i.slot), 0}, 0};
    }
    std::pair<Position, std::uint8_t> operator()(const ItemLocation::Unspecified&) const {
      return {{kEquipmentX, 0xFFFF, 0}, 0};
    }
  };
  return std::visit(Visitor{}, location.value);
}

// A `Walk` matches no branch, so nothing is sent for it; walking is handled wholly through the
// movement queue.
void send_intent(engine::Commands& commands, const InteractionIntent& intent) {
  const auto request = [&](network::messages::ClientMessage message) {
    commands.trigger(network::systems::SendMessage{std::move(message)});
  };
  if (const auto* look = std::get_if<InteractionIntent::Look>(&intent.value)) {
    request(client::Look{place_of(look->location).first});
  } else if (const auto* move = std::get_if<InteractionIntent::MoveItem>(&intent.value)) {
    const auto [from, index] = place_of(move->from);
    // Only the source's stack index is sent; the destination's is dropped.
    request(client::MoveItem{from, move->item_id, move->amount, index, place_of(move->to).first});
    // Triggered with the request, so for a move that has to walk first the drag ends only when the
    // move finally goes out.
    commands.trigger(items::ui_item::ItemDragEnded{});
  } else if (const auto* use = std::get_if<InteractionIntent::Use>(&intent.value)) {
    const auto [at, index] = place_of(use->location);
    request(client::UseItem{at, use->item_id, index});
    // Left for the container that this use opens, and set only if the intent names a window, which
    // `start_use` allows just for a container opened from inside another.
    if (use->window) commands.insert_resource(ContainerNavTarget{*use->window});
  } else if (const auto* with = std::get_if<InteractionIntent::UseWith>(&intent.value)) {
    const auto [source, source_index] = place_of(with->source);
    const auto [target, target_index] = place_of(with->target);
    request(client::UseItemWith{source, with->source_item_id, source_index, target,
                                with->target_item_id, target_index, with->target_agent});
  } else if (const auto* attack = std::get_if<InteractionIntent::Attack>(&intent.value)) {
    // An empty `agent_id` is passed on as it is, so stopping an attack uses the same message as
    // starting one.
    request(client::SetTarget{attack->agent_id, attack->seq});
  }
}

void on_interaction_intent(engine::World& world, engine::On<InteractionIntent>& event) {
  const auto player = player_position(world);
  if (!player) return;
  auto& commands = world.commands();
  const InteractionIntent& intent = event.event();
  const auto& cells = pathfinding::known_cells(world);

  if (const auto* walk = std::get_if<InteractionIntent::Walk>(&intent.value)) {
    // The path is searched before the queue or the resources are touched, so a failed search
    // leaves an earlier walk and its waiting action in place here.
    const auto path = pathfinding::compute_path(*player, walk->position, cells);
    if (!path) return pathfinding::no_way(commands);
    if (auto queue = world.resource_mut<movement::MovementQueue>())
      queue.edit().replace_with_path(*path);
    commands.insert_resource(pathfinding::AutoWalkTarget{walk->position});
    // A new walk abandons the action the old one was heading for.
    commands.remove_resource<PendingWalkAction>();
    return;
  }
  if (std::holds_alternative<InteractionIntent::Look>(intent.value) ||
      std::holds_alternative<InteractionIntent::Attack>(intent.value)) {
    return send_now(world, intent);
  }
  const auto tiles = tiles_to_reach(world, intent);
  if (tiles.empty()) return send_now(world, intent);
  // Every tile must be near, not just one: with the source beside the player and the target four
  // tiles off, this fails and a path is searched.
  if (std::ranges::all_of(tiles,
                          [&](const Position& t) { return pathfinding::within_one(*player, t); })) {
    return send_now(world, intent);
  }
  // Two tiles occur only for a use-with whose source and target both lie on the map; the path must
  // then end beside both at once.
  const auto path =
      tiles.size() == 1
          ? pathfinding::compute_path_to_adjacent(*player, tiles[0], cells)
          : pathfinding::compute_path_adjacent_to_both(*player, tiles[0], tiles[1], cells);
  if (!path) return pathfinding::no_way(commands);
  if (auto queue = world.resource_mut<movement::MovementQueue>())
    queue.edit().replace_with_path(*path);
  commands.insert_resource(pathfinding::AutoWalkTarget{tiles.back()});
  // With two tiles this stores the target tile. `fire_pending_action` tests only that one, so
  // nearness to the source rests on where the path ends.
  commands.insert_resource(PendingWalkAction{intent, tiles.back()});
}

void fire_pending_action(engine::World& world) {
  const auto* pending = world.resource<PendingWalkAction>();
  const auto* queue = world.resource<movement::MovementQueue>();
  if (!pending || !queue) return;
  // An empty queue alone is not enough: a step or turn may still be unanswered, and the position
  // could yet change.
  if (!queue->queue.empty() || queue->pending_direction || queue->awaiting_turn) return;
  const auto player = player_position(world);
  // Too far away keeps the action waiting rather than dropping it, so a later call can still send
  // it.
  if (!player || !pathfinding::within_one(*player, pending->target)) return;
  auto& commands = world.commands();
  // `pending` points into the resource, so the intent is sent before its removal is queued.
  send_intent(commands, pending->intent);
  commands.remove_resource<PendingWalkAction>();
  commands.remove_resource<pathfinding::AutoWalkTarget>();
}

void start_use(use_kind::UseKind kind, const ItemLocation& location, items::item::ItemId item_id,
               std::optional<game_ui::window::WindowId> window, engine::Commands& commands,
               InteractionMode& mode) {
  if (kind == use_kind::UseKind::UseWith) {
    // Nothing is sent yet. The item id and location are kept so that the handlers of server
    // updates can tell whether the used item is still in its place.
    mode.value = InteractionMode::Targeting{mode::TargetingKind::UseWith, item_id.value, location};
    return;
  }
  // Opening a bag that lies in a container shown in window W reuses W; opening the same bag from a
  // map tile or an equipment slot passes no window, even if one was given.
  const bool reuse = kind == use_kind::UseKind::Open && window &&
                     std::holds_alternative<ItemLocation::Container>(location.value);
  commands.trigger(
      InteractionIntent{InteractionIntent::Use{item_id, location, reuse ? window : std::nullopt}});
}

}  // namespace player::interaction::intent
