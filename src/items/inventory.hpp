// The equipment window: ten equipment slots in three columns, each showing
// the equipped item's icon or, when empty, the picture of what belongs
// there, and the soul and capacity boxes. Built once per game session in the
// right-hand dock; it follows `PlayerInventory` and rebuilds only the slots
// whose item changed, so an unchanged icon keeps its animation. Hovered
// slots are reported in `MouseHoverState`; a slot is outlined only while an
// item drag passes over it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <engine/ecs/entity.hpp>
#include <engine/ecs/observer.hpp>
#include <engine/ui/pointer.hpp>

#include "game_ui/assets.hpp"
#include "items/item.hpp"

namespace engine {
class World;
class Commands;
}  // namespace engine

namespace items::inventory {

/// On an equipment slot node: the slot it shows.
struct InventorySlotUi {
  item::InventorySlot slot = item::InventorySlot::Head;
};

/// Marks the soul box.
struct SoulDisplay {};
/// Marks the capacity box.
struct CapDisplay {};

/// The slots of the three columns, top to bottom (the boxes follow columns 1 and 3).
inline constexpr std::array<std::array<item::InventorySlot, 4>, 3> kColumns{{
    {item::InventorySlot::Amulet, item::InventorySlot::LeftHand, item::InventorySlot::Ring},
    {item::InventorySlot::Head, item::InventorySlot::Chest, item::InventorySlot::Legs,
     item::InventorySlot::Feet},
    {item::InventorySlot::Backpack, item::InventorySlot::RightHand, item::InventorySlot::Trinket},
}};
/// How many slots each column holds.
inline constexpr std::array<std::size_t, 3> kColumnSlots{3, 4, 3};

/// The picture of an empty `slot`.
game_ui::assets::ImageHandle placeholder(const game_ui::assets::GameUiAssets& ui,
                                         item::InventorySlot slot);

/// The capacity box's text: `capacity` / 100, truncated.
std::string capacity_text(std::uint32_t capacity);

/// Spawns a slot node as the last child of `column` with the two hover
/// observers, holding `icon` over the tiled `background`, else `empty`.
engine::Entity spawn_inventory_slot(engine::Commands& commands, engine::Entity column,
                                    item::InventorySlot slot,
                                    const game_ui::assets::ImageHandle& empty,
                                    const game_ui::assets::ImageHandle& background,
                                    std::optional<engine::Entity> icon);

/// OnEnter(InGame): builds the window as the last child of the right-hand dock.
void spawn_inventory_ui(engine::World& world);
/// Update, in game: rebuilds the slots whose equipped item changed.
void update_inventory_ui(engine::World& world);
/// Update, in game: shows the changed capacity.
void update_capacity(engine::World& world);

/// On each slot: the drag outline and the hovered slot.
void on_enter_slot(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Over>>& event);
/// On each slot: no outline and no hovered slot.
void on_leave_slot(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Out>>& event);

}  // namespace items::inventory
