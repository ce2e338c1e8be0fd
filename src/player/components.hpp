// The player's own character: the one creature entity that carries `Player`
// besides its `Agent` and tile `Position`, and the equipment and carrying
// capacity the server reports for him. Exactly one `Player` exists while the
// game runs; systems that read it do nothing while there is not exactly one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "agent/components.hpp"
#include "items/item.hpp"

namespace player::components {

/// Marks the player's own creature entity.
struct Player {
  agent::components::AgentId id;
  friend bool operator==(const Player&, const Player&) = default;
};

/// The player's equipment by slot and his capacity as the server sends it
/// (a resource, present from the description of the player to the end of
/// the session). A slot without an item has no entry.
struct PlayerInventory {
  std::map<items::item::InventorySlot, std::shared_ptr<const items::item::Item>> items;
  std::uint32_t capacity = 0;
};

}  // namespace player::components
