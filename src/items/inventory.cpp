#include "items/inventory.hpp"

#include <utility>
#include <vector>

#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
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
constexpr Color kDragOutline{0.8f, 0.8f, 0.8f, 1};

Entity spawn_tiled_background(engine::Commands& commands,
                              const game_ui::assets::ImageHandle& image) {
  Node node;
  node.style.position_type = PositionType::Absolute;
  node.style.width = pct(100);
  node.style.height = pct(100);
  return commands.spawn(std::move(node),
                        UiImage{.image = image, .mode = ImageMode::Tile, .tile_scale = 1});
}

Entity spawn_placeholder(engine::Commands& commands, const game_ui::assets::ImageHandle& image) {
  Node node;
  node.style.width = pct(100);
  node.style.height = pct(100);
  return commands.spawn(std::move(node), UiImage{.image = image});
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
Entity spawn_box(engine::Commands& commands, const game_ui::assets::GameUiAssets& ui,
                 std::string caption, std::string value) {
  Node node;
  node.style.width = pct(100);
  node.style.height = px(20);
  node.style.border = Edges::all(px(1));
  node.style.flex_direction = FlexDirection::Column;
  node.style.justify_content = JustifyContent::Center;
  const Entity box = commands.spawn(std::move(node), game_ui::style::sunken_bevel(), Marker{});
  commands.add_child(box, spawn_tiled_background(commands, ui.background_dark));
  commands.add_child(box, commands.spawn(Node{}, label(ui, std::move(caption), 6,
                                                       engine::text::FontWeight::Normal)));
  commands.add_child(
      box, commands.spawn(Node{}, label(ui, std::move(value), 9, engine::text::FontWeight::Bold)));
  return box;
}

Entity spawn_icon(engine::Commands& commands, const std::shared_ptr<const item::Item>& equipped,
                  const core::sprite::Appearances& appearances,
                  const game_ui::assets::GameUiAssets& ui) {
  return ui_item::spawn_ui_item(equipped, appearances, ui.font_bold, 0, 0).spawn(commands);
}

std::shared_ptr<const item::Item> equipped_in(const PlayerInventory& inventory,
                                              InventorySlot slot) {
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
    case InventorySlot::BothHands:
    case InventorySlot::Trinket: return ui.background_dark;
  }
  return ui.background_dark;
}

std::string capacity_text(std::uint32_t capacity) { return std::to_string(capacity / 100); }

Entity spawn_inventory_slot(engine::Commands& commands, Entity column, InventorySlot slot,
                            const game_ui::assets::ImageHandle& empty,
                            const game_ui::assets::ImageHandle& background,
                            std::optional<Entity> icon) {
  Node node;
  node.style.width = px(36);
  node.style.height = px(36);
  node.style.border = Edges::all(px(1));
  node.style.flex_direction = FlexDirection::Column;
  node.style.justify_content = JustifyContent::Center;
  node.style.align_content = AlignContent::Center;
  const Entity slot_node =
      commands.spawn(std::move(node), game_ui::style::sunken_bevel(), InventorySlotUi{slot});
  commands.add_child(column, slot_node);
  commands.observe<Pointer<Over>>(slot_node, on_enter_slot);
  commands.observe<Pointer<Out>>(slot_node, on_leave_slot);
  if (icon) {
    commands.add_child(slot_node, spawn_tiled_background(commands, background));
    commands.add_child(slot_node, *icon);
  } else {
    commands.add_child(slot_node, spawn_placeholder(commands, empty));
  }
  return slot_node;
}

void spawn_inventory_ui(World& world) {
  const auto docks = world
                         .query<Entity, const game_ui::window::UIWindowDock>(
                             engine::With<game_ui::rightpanel::RightPanelDock>{})
                         .entities();
  if (docks.size() != 1) return;
  const Entity dock = docks.front();
  const auto dock_id = world.get<game_ui::window::UIWindowDock>(dock)->id;
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  const auto* inventory = world.resource<PlayerInventory>();
  const auto* appearances = world.resource<core::sprite::Appearances>();
  if (!ui || !inventory || !appearances) return;
  auto& commands = world.commands();
  const auto id = game_ui::window::WindowId::next();

  Node content_node;
  content_node.style.width = pct(100);
  content_node.style.height = pct(100);
  content_node.style.padding = Edges::all(px(5));
  content_node.style.column_gap = px(4);
  content_node.style.justify_content = JustifyContent::Center;
  const Entity content = commands.spawn(std::move(content_node), game_ui::window::UiWindowRef{id});

  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    Node column_node;
    column_node.style.width = Length::fit_content();
    column_node.style.height = pct(100);
    column_node.style.flex_direction = FlexDirection::Column;
    column_node.style.row_gap = px(4);
    column_node.style.justify_content = JustifyContent::End;
    const Entity column = commands.spawn(std::move(column_node));
    commands.add_child(content, column);
    for (std::size_t r = 0; r < kColumnSlots[c]; ++r) {
      const InventorySlot slot = kColumns[c][r];
      std::optional<Entity> icon;
      if (const auto equipped = equipped_in(*inventory, slot))
        icon = spawn_icon(commands, equipped, *appearances, *ui);
      spawn_inventory_slot(commands, column, slot, placeholder(*ui, slot), ui->background_dark,
                           icon);
    }
    if (c == 0) commands.add_child(column, spawn_box<SoulDisplay>(commands, *ui, "Soul:", "0"));
    if (c == 2)
      commands.add_child(
          column, spawn_box<CapDisplay>(commands, *ui, "Cap:", capacity_text(inventory->capacity)));
  }

  Node window_node;
  window_node.style.flex_direction = FlexDirection::Column;
  window_node.style.width = px(180);
  window_node.style.height = px(170);
  window_node.style.min_height = px(170);
  window_node.style.left = px(-2);
  window_node.style.border = Edges::all(px(2));
  window_node.style.overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden};
  window_node.style.z_index = 11;
  const Entity window =
      commands.spawn(std::move(window_node), game_ui::style::raised_bevel(),
                     game_ui::window::UIWindow{id, dock_id}, game_ui::window::Index{0});
  commands.add_child(window, content);
  commands.add_child(dock, window);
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
    const item::Item* shown = nullptr;
    if (const auto* children = world.children(slot_node)) {
      for (Entity child : children->list) {
        if (const auto* icon = world.get<ui_item::UiItem>(child)) {
          shown = icon->item.get();
          break;
        }
      }
    }
    if (!equipped && !shown) continue;
    if (equipped && shown && equipped->count == shown->count &&
        equipped->config->id == shown->config->id)
      continue;
    commands.despawn_children(slot_node);
    if (equipped) {
      const Entity icon = spawn_icon(commands, equipped, *appearances, *ui);
      commands.add_child(slot_node, spawn_tiled_background(commands, ui->background_dark));
      commands.add_child(slot_node, icon);
    } else {
      commands.add_child(slot_node, spawn_placeholder(commands, placeholder(*ui, slot.slot)));
    }
  }
}

void update_capacity(World& world) {
  if (!world.resource_changed<PlayerInventory>()) return;
  const auto boxes = world.query<Entity>(engine::With<CapDisplay>{}).entities();
  if (boxes.size() != 1) return;
  const auto* children = world.children(boxes.front());
  if (!children || children->list.size() < 3) return;
  auto text = world.get_mut<UiText>(children->list[2]);
  if (!text) return;
  auto value = capacity_text(world.res<PlayerInventory>().capacity);
  if (text->text != value) text.edit().text = std::move(value);
}

void on_enter_slot(World& world, engine::On<Pointer<Over>>& event) {
  const Entity slot_node = event.target();
  const auto* slot = world.get<InventorySlotUi>(slot_node);
  if (!slot) return;
  const auto* mode = world.resource<player::interaction::mode::InteractionMode>();
  const auto* dragging =
      mode ? std::get_if<player::interaction::mode::InteractionMode::Dragging>(&mode->value)
           : nullptr;
  if (dragging && dragging->started)
    world.insert(slot_node, Outline{.width = 1, .offset = 0, .color = kDragOutline});
  if (auto hover = world.resource_mut<player::interaction::hover::MouseHoverState>())
    hover.edit().inventory_slot = slot->slot;
}

void on_leave_slot(World& world, engine::On<Pointer<Out>>& event) {
  const Entity slot_node = event.target();
  if (!world.alive(slot_node)) {
    logging::logger(kTarget)->warn("cannot remove the outline of entity {}: it does not exist",
                                   slot_node);
  } else {
    world.remove<Outline>(slot_node);
  }
  if (auto hover = world.resource_mut<player::interaction::hover::MouseHoverState>())
    hover.edit().inventory_slot.reset();
}

}  // namespace items::inventory
