// The drag half of the gestures: picking an item up, the threshold that makes
// a press a drag, and the drop with its destination rules.
#include <algorithm>
#include <cmath>
#include <memory>

#include <engine/ecs/world.hpp>

#include "game_ui/window/components.hpp"
#include "items/container.hpp"
#include "items/events.hpp"
#include "logging.hpp"
#include "player/interaction/gesture_input.hpp"
#include "player/interaction/gestures.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/item_drag.hpp"

namespace player::interaction::gestures {

namespace {

using engine::ui::PointerButton;
using intent::InteractionIntent;
using items::item::InventorySlot;
using items::item::ItemFlag;
using mode::InteractionMode;
using mode::ItemLocation;

// The drop lines name the hover state, so they are logged as its own.
constexpr std::string_view kHoverTarget = "player::interaction::hover";
// The pointer must move this far (logical pixels, on one axis) for a press
// on an item to become a drag.
constexpr float kDragThreshold = 1.0F;

bool has_flag(const items::item::Item& item, ItemFlag flag) {
  return item.config && item.config->has_flag(flag);
}

std::optional<ItemLocation> tile_drop(const map::storage::Map& map,
                                      const map::position::Position& tile) {
  const auto found = map.tiles.find(tile);
  if (found == map.tiles.end()) return std::nullopt;
  const auto& items = found->second.items;
  const auto has = [&](ItemFlag flag) {
    return std::ranges::any_of(items,
                               [&](const auto& item) { return item && has_flag(*item, flag); });
  };
  if (items.empty() || !has(ItemFlag::Fullbank) || has(ItemFlag::Bottom)) return std::nullopt;
  return ItemLocation{ItemLocation::Tile{tile, 0}};
}

std::optional<ItemLocation> container_drop(const engine::World& world,
                                           const hover::MouseHoverState& hover) {
  const auto* loot = world.get<items::container::LootContainerUI>(*hover.container);
  if (!loot || !world.get<game_ui::window::UiWindowRef>(*hover.container) || !hover.container_slot)
    return std::nullopt;
  if (loot->items.size() >= loot->capacity) return std::nullopt;
  return ItemLocation{ItemLocation::Container{loot->id.value, *hover.container_slot}};
}

std::optional<ItemLocation> equipment_drop(const hover::MouseHoverState& hover,
                                           const items::item::Item& item) {
  const auto log = logging::logger(kHoverTarget);
  log->info("valid_drop_target");
  log->info("Hover: {}", hover::debug_form(hover));
  if (!hover.inventory_slot || !item.config || !item.config->slot) return std::nullopt;
  const InventorySlot made_for = *item.config->slot;
  const InventorySlot hovered = *hover.inventory_slot;
  log->info("{} -> {}", made_for, hovered);
  // A two-handed item is worn through the left hand.
  if (made_for == hovered ||
      (made_for == InventorySlot::BothHands && hovered == InventorySlot::LeftHand))
    return ItemLocation{ItemLocation::Inventory{hovered}};
  return std::nullopt;
}

}  // namespace

std::optional<ItemLocation> valid_drop_target(engine::World& world, const items::item::Item& item) {
  // A drop goes where the pointer is now, whatever lies there.
  const auto* hover = world.resource<hover::MouseHoverState>();
  const auto* map = world.resource<map::storage::Map>();
  if (!hover || !map) return std::nullopt;
  if (hover->tile_position) return tile_drop(*map, *hover->tile_position);
  if (hover->container) return container_drop(world, *hover);
  return equipment_drop(*hover, item);
}

void on_drag_start(engine::World& world,
                   engine::On<engine::ui::Pointer<engine::ui::DragStart>>& event) {
  auto mode = world.resource_mut<InteractionMode>();
  if (!mode || mode->is_targeting()) return;
  // A new drag drops whatever an earlier one left behind.
  mode.edit().value = InteractionMode::Normal{};
  if (event->button != PointerButton::Primary) return;
  // The item pressed on, though the pointer may have left it by now.
  const auto g = Gesture::began_on(world, event.original_target());
  if (!g) return;
  const auto target = g->target(false);
  if (!target || !target->item || has_flag(*target->item, ItemFlag::NotMovable)) return;
  mode.edit().value = InteractionMode::Dragging{false, *target->item, target->location};
}

void on_drag(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Drag>>& event) {
  auto mode = world.resource_mut<InteractionMode>();
  if (!mode || !Gesture::began_on(world, event.original_target())) return;
  const auto* drag = std::get_if<InteractionMode::Dragging>(&mode->value);
  if (!drag || drag->started) return;
  const auto moved = event->event.distance;
  if (std::max(std::abs(moved.x), std::abs(moved.y)) < kDragThreshold) return;
  auto& dragging = std::get<InteractionMode::Dragging>(mode.edit().value);
  dragging.started = true;
  world.commands().trigger(items::ui_item::ItemDragStarted{
      dragging.source, std::make_shared<const items::item::Item>(dragging.item)});
}

void on_drag_end(engine::World& world,
                 engine::On<engine::ui::Pointer<engine::ui::DragEnd>>& event) {
  auto mode = world.resource_mut<InteractionMode>();
  if (!mode || !Gesture::began_on(world, event.original_target())) return;
  const auto* drag = std::get_if<InteractionMode::Dragging>(&mode->value);
  if (!drag) return;
  auto& commands = world.commands();
  commands.trigger(items::ui_item::ItemDragEnded{});
  const InteractionMode::Dragging dropped = *drag;
  mode.edit().value = InteractionMode::Normal{};
  if (!dropped.started) return;

  const auto destination = valid_drop_target(world, dropped.item);
  if (!destination) return;
  // Onto the place it came from: the stack index does not count.
  if (intent::place_of(*destination).first == intent::place_of(dropped.source).first) return;
  const items::item::ItemId id =
      dropped.item.config ? dropped.item.config->id : items::item::ItemId{};
  if (event->modifiers.ctrl && has_flag(dropped.item, ItemFlag::Cumulative) &&
      dropped.item.count >= 2) {
    commands.trigger(items::events::OpenSplitDialog{
        dropped.source, *destination, std::make_shared<const items::item::Item>(dropped.item)});
    return;
  }
  commands.trigger(InteractionIntent{
      InteractionIntent::MoveItem{dropped.item.count, id, dropped.source, *destination}});
}

void on_drag_cancel(engine::World& world,
                    engine::On<engine::ui::Pointer<engine::ui::DragCancel>>& event) {
  // Only a primary drag carries an item; a cancelled drag drops nothing.
  if (event->button != PointerButton::Primary) return;
  auto mode = world.resource_mut<InteractionMode>();
  if (!mode || !std::holds_alternative<InteractionMode::Dragging>(mode->value)) return;
  logging::logger("player::interaction::gestures")
      ->info("drag cancelled: what it began on went away before the release");
  world.commands().trigger(items::ui_item::ItemDragEnded{});
  mode.edit().value = InteractionMode::Normal{};
}

}  // namespace player::interaction::gestures
