// What lies under the pointer: the tile of the game view with its creature,
// and the container slot or equipment slot of a window. The windows' slot
// observers write the three slot fields; everything else reads them to find
// the item under the pointer and the place of a drop.
#pragma once

#include <cstddef>
#include <optional>

#include <engine/ecs/entity.hpp>
#include <engine/ui/layout_types.hpp>

#include "agent/components.hpp"
#include "items/item.hpp"
#include "map/position.hpp"

namespace player::interaction::hover {

/// The things under the pointer (a resource). The optional fields start empty.
struct MouseHoverState {
  /// The last pointer position in the window, logical pixels, y down.
  engine::ui::Point screen_position{};
  std::optional<map::position::Position> tile_position{};
  std::optional<agent::components::AgentId> agent{};
  /// The content root (with `LootContainerUI`) of the hovered container slot.
  std::optional<engine::Entity> container{};
  std::optional<std::size_t> container_slot{};
  std::optional<items::item::InventorySlot> inventory_slot{};
};

}  // namespace player::interaction::hover
