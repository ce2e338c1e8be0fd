/*
 * Turns `PlayerInventory` into node trees under the right-hand dock and afterwards patches those
 * trees in place. The builders hand no entities to the updaters: these find the slots by
 * `InventorySlotUi` and the capacity box by `CapDisplay`, and read what a slot shows back from its
 * child nodes. The kind and order of the children made here are therefore a contract between the
 * two. The hover observers sit on the slot nodes themselves, which survive an update because only
 * their children are replaced.
 */
#include "items/inventory.hpp"

#include <utility>
#include <vector>

#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "core/sprite.hpp"
#include "game_ui/rightpanel.hpp"
#include "game_ui/style.hpp"
#include "game_ui/window/components.hpp"
#include "items/ui_item.hpp"
#include "logging.hpp"
#include "player/components.hpp"
#include "player/interaction/hover.hpp"
#include "player/interaction/mode.hpp"

namespace items::inventory {

namespace {

using engine::Entity;
using engine::World;
using item::InventorySlot;
using namespace engine::ui;
using player::components::PlayerInventory;

constexpr std::string_view kTarget = "items::inventory";

// Positioned absolutely, so it fills its parent without taking room in the flex layout; the
// siblings added after it are laid out as if it were not there.
UiTree tiled_background(const game_ui::assets::ImageHandle& image) {
  return node({.position_type = PositionType::Absolute, .width = pct(100), .height = pct(100)},
              UiImage{.image = image, .mode = ImageMode::Tile, .tile_scale = 1});
}

// Carries no `UiItem`, which is how `update_inventory_ui` recognises a slot that shows nothing.
UiTree placeholder_image(const game_ui::assets::ImageHandle& image) {
  return node({.width = pct(100), .height = pct(100)}, UiImage{.image = image});
}

UiText label(const game_ui::assets::GameUiAssets& ui, std::string text, float size,
             engine::text::FontWeight weight) {
  return UiText{.text = std::move(text),
                .font = ui.font_bold,
                .size = size,
                .weight = weight,
                .color = game_ui::style::kLabelGrey,
                .justify = engine::text::Justify::Center,
                .wrap = TextWrap::Word};
}

// The soul or capacity box: the tiled background, the label, the value.
template <class Marker>
UiTree box(const game_ui::assets::GameUiAssets& ui, std::string caption, std::string value) {
  // The marker goes on the outer node and the children keep this order: background, caption,
  // value. `update_capacity` takes the value by its index 2, so a child added before it would make
  // the update write to the wrong node.
  return node({.width = pct(100),
               .height = px(20),
               .border = Edges::all(px(1)),
               .flex_direction = FlexDirection::Column,
               .justify_content = JustifyContent::Center},
              game_ui::style::sunken_bevel(), Marker{})
      .children(tiled_background(ui.background_dark),
                node({}, label(ui, std::move(caption), 6, engine::text::FontWeight::Normal)),
                node({}, label(ui, std::move(value), 9, engine::text::FontWeight::Bold)));
}

// A slot's well: the item on the tiled background, or the slot's placeholder.
UiTree slot_tree(InventorySlot slot, const game_ui::assets::ImageHandle& empty,
                 const game_ui::assets::ImageHandle& background, std::optional<Entity> icon) {
  // The observers are attached to the well, not to the icon, so they need not be added again when
  // the content is swapped.
  UiTree well = node({.width = px(36),
                      .height = px(36),
                      .border = Edges::all(px(1)),
                      .flex_direction = FlexDirection::Column,
                      .justify_content = JustifyContent::Center,
                      .align_content = AlignContent::Center},
                     game_ui::style::sunken_bevel(), InventorySlotUi{slot})
                    .observe<Pointer<Over>>(on_enter_slot)
                    .observe<Pointer<Out>>(on_leave_slot);
  // The icon is an entity that was spawned beforehand; `existing` hangs it here instead of making
  // a new one. It comes after the background so that it is drawn over it.
  if (icon) return std::move(well).children(tiled_background(background), existing(*icon));
  return std::move(well).children(placeholder_image(empty));
}

// The returned entity has no parent yet: the caller must hang it under a slot node.
Entity spawn_icon(engine::Commands& commands, const std::shared_ptr<const item::Item>& equipped,
                  const core::sprite::Appearances& appearances,
                  const game_ui::assets::GameUiAssets& ui) {
  return ui_item::spawn_ui_item(equipped, appearances, ui.font_bold, 0, 0).spawn(commands);
}

std::shared_ptr<const item::Item> equipped_in(const PlayerInventory& inventory,
                                              InventorySlot slot) {
  // An empty slot is simply absent from the map; a null pointer stored for a slot reads as empty
  // too.
  const auto it = inventory.items.find(slot);
  return it == inventory.items.end() ? nullptr : it->second;
}

}  // namespace

game_ui::assets::ImageHandle placeholder(const game_ui::assets::GameUiAssets& ui,
                                         InventorySlot slot) {
  switch (slot) {
    case InventorySlot::Head: return ui.inventory.no_helmet;
    case InventorySlot::Amulet: return ui.inventory.no_amulet;
    case InventorySlot::Chest: return ui.inventory.no_armor;
    case InventorySlot::Backpack: return ui.inventory.no_bag;
    case InventorySlot::LeftHand: return ui.inventory.no_weapon_left;
    case InventorySlot::RightHand: return ui.inventory.no_weapon_right;
    case InventorySlot::Ring: return ui.inventory.no_ring;
    case InventorySlot::Legs: return ui.inventory.no_legs;
    case InventorySlot::Feet: return ui.inventory.no_boots;
    // These two have no picture of their own, so an empty one shows the plain dark background.
    case InventorySlot::BothHands:
    case InventorySlot::Trinket: return ui.background_dark;
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return ui.background_dark;
}

// Integer division drops the remainder: 12345 gives "123" and 99 gives "0".
std::string capacity_text(std::uint32_t capacity) { return std::to_string(capacity / 100); }

Entity spawn_inventory_slot(engine::Commands& commands, Entity column, InventorySlot slot,
                            const game_ui::assets::ImageHandle& empty,
                            const game_ui::assets::ImageHandle& background,
                            std::optional<Entity> icon) {
  // Filled in by `capture` while the tree is spawned, so it may be read only after the `spawn`
  // call.
  Entity slot_node;
  spawn(commands,
        existing(column).children(slot_tree(slot, empty, background, icon).capture(slot_node)));
  return slot_node;
}

void spawn_inventory_ui(World& world) {
  const auto docks = world
                         .query<Entity, const game_ui::window::UIWindowDock>(
                             engine::With<game_ui::rightpanel::RightPanelDock>{})
                         .entities();
  // With no dock, or with more than one, there is no clear place for the window and nothing is
  // built.
  if (docks.size() != 1) return;
  const Entity dock = docks.front();
  const auto dock_id = world.get<game_ui::window::UIWindowDock>(dock)->id;
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  const auto* inventory = world.resource<PlayerInventory>();
  const auto* appearances = world.resource<core::sprite::Appearances>();
  // Checked before a window id is taken or an icon is spawned, so an early return leaves nothing
  // behind.
  if (!ui || !inventory || !appearances) return;
  auto& commands = world.commands();
  const auto id = game_ui::window::WindowId::next(world);

  std::vector<UiTree> columns;
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    UiTree column = node({.width = Length::fit_content(),
                          .height = pct(100),
                          .flex_direction = FlexDirection::Column,
                          .row_gap = px(4),
                          .justify_content = JustifyContent::End});
    // The bound must come from `kColumnSlots`: each row of `kColumns` has room for four slots, and
    // the unused fourth entry of the first and third rows is zero, which is `Head`. Looping over
    // the whole row would add two extra head slots.
    for (std::size_t r = 0; r < kColumnSlots[c]; ++r) {
      const InventorySlot slot = kColumns[c][r];
      std::optional<Entity> icon;
      if (const auto equipped = equipped_in(*inventory, slot))
        icon = spawn_icon(commands, equipped, *appearances, *ui);
      column.add(slot_tree(slot, placeholder(*ui, slot), ui->background_dark, icon));
    }
    // Added after the slots, so the boxes end up at the bottom of the first and third columns.
    if (c == 0) column.add(box<SoulDisplay>(*ui, "Soul:", "0"));
    if (c == 2) column.add(box<CapDisplay>(*ui, "Cap:", capacity_text(inventory->capacity)));
    columns.push_back(std::move(column));
  }

  spawn(commands,
        existing(dock).children(game_ui::rightpanel::own_window_frame(id, dock_id, 170)
                                    .children(node({.width = pct(100),
                                                    .height = pct(100),
                                                    .padding = Edges::all(px(5)),
                                                    .column_gap = px(4),
                                                    .justify_content = JustifyContent::Center},
                                                   game_ui::window::UiWindowRef{id})
                                                  .children(std::move(columns)))));
}

void update_inventory_ui(World& world) {
  if (!world.resource_changed<PlayerInventory>()) return;
  const auto& inventory = world.res<PlayerInventory>();
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  const auto* appearances = world.resource<core::sprite::Appearances>();
  if (!ui || !appearances) return;
  auto& commands = world.commands();
  for (auto [slot_node, slot] : world.query<Entity, const InventorySlotUi>()) {
    const auto equipped = equipped_in(inventory, slot.slot);
    // Borrowed from the icon's item, so it may be used only until the slot's children are
    // despawned below. It stays null when the slot shows its placeholder.
    const item::Item* shown = nullptr;
    if (const auto* children = world.children(slot_node)) {
      // The background comes first among the children, so the icon has to be searched for rather
      // than taken by position.
      for (Entity child : children->list) {
        if (const auto* icon = world.get<ui_item::UiItem>(child)) {
          shown = icon->item.get();
          break;
        }
      }
    }
    // Empty before and empty now: the placeholder already stands there.
    if (!equipped && !shown) continue;
    // Items are compared by type and count, not by pointer, so a new `Item` object equal to the
    // old one keeps its icon. A stack going from 50 to 49 is rebuilt. Both items must have a
    // configuration here.
    if (equipped && shown && equipped->count == shown->count &&
        equipped->config->id == shown->config->id)
      continue;
    // Must come before the new children are hung, or it would remove them as well.
    commands.despawn_children(slot_node);
    if (equipped) {
      const Entity icon = spawn_icon(commands, equipped, *appearances, *ui);
      spawn(commands,
            existing(slot_node).children(tiled_background(ui->background_dark), existing(icon)));
    } else {
      // The item was taken off: the slot returns to the same picture that `spawn_inventory_ui`
      // gives an empty one.
      spawn(commands, existing(slot_node).children(placeholder_image(placeholder(*ui, slot.slot))));
    }
  }
}

void update_capacity(World& world) {
  if (!world.resource_changed<PlayerInventory>()) return;
  const auto boxes = world.query<Entity>(engine::With<CapDisplay>{}).entities();
  // Before the window is built there is no box, and the change is passed over; the build reads the
  // capacity itself.
  if (boxes.size() != 1) return;
  const auto* children = world.children(boxes.front());
  // The value is the third child that `box` makes, after the background and the caption.
  if (!children || children->list.size() < 3) return;
  auto text = world.get_mut<UiText>(children->list[2]);
  if (!text) return;
  auto value = capacity_text(world.res<PlayerInventory>().capacity);
  // Edited only when the shown text differs: a capacity going from 25000 to 25099 still reads
  // "250", so the text node is left untouched.
  if (text->text != value) text.edit().text = std::move(value);
}

void on_enter_slot(World& world, engine::On<Pointer<Over>>& event) {
  const Entity slot_node = event.target();
  const auto* slot = world.get<InventorySlotUi>(slot_node);
  if (!slot) return;
  const auto* mode = world.resource<player::interaction::mode::InteractionMode>();
  // Null when there is no mode resource or the current mode is not a drag.
  const auto* dragging =
      mode ? std::get_if<player::interaction::mode::InteractionMode::Dragging>(&mode->value)
           : nullptr;
  // A drag that has not started yet draws no outline.
  if (dragging && dragging->started)
    world.insert(slot_node,
                 Outline{.width = 1, .offset = 0, .color = game_ui::style::kDragOutline});
  // Recorded with or without a drag, so plain hovering is reported too.
  if (auto hover = world.resource_mut<player::interaction::hover::MouseHoverState>())
    hover.edit().inventory_slot = slot->slot;
}

void on_leave_slot(World& world, engine::On<Pointer<Out>>& event) {
  const Entity slot_node = event.target();
  // The node may be gone by the time the event is handled, and a component can be removed only
  // from a living entity.
  if (!world.alive(slot_node)) {
    logging::logger(kTarget)->warn("cannot remove the outline of entity {}: it does not exist",
                                   slot_node);
  } else {
    world.remove<Outline>(slot_node);
  }
  // Runs even for a dead node, or the state would go on naming a slot that is no longer hovered.
  // It clears whichever slot is recorded, so leaving one slot must be handled before entering the
  // next.
  if (auto hover = world.resource_mut<player::interaction::hover::MouseHoverState>())
    hover.edit().inventory_slot.reset();
}

}  // namespace items::inventory
