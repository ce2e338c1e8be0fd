// The item model: the plain types every part of the client uses to talk about
// items. Configurations are made once at start-up and shared read-only
// through reference-counted handles; an `Item` is immutable once made.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <engine/util/strong_id.hpp>

namespace items::item {

/// An item type id, as on the wire and in the item configuration file.
struct ItemId : engine::StrongId<ItemId, std::uint16_t> {};

/// The 20 item properties; the numbers are fixed.
enum class ItemFlag : std::uint8_t {
  IsGround = 0,
  IsBorder = 1,
  IsContainer = 2,
  Cumulative = 3,
  Top = 4,
  NotWalkable = 5,
  NotMovable = 6,
  CanTake = 7,
  Fullbank = 8,
  Bottom = 9,
  Usable = 10,
  Multiuse = 11,
  Forceuse = 12,
  Avoid = 13,
  BlockSight = 14,
  DontHide = 15,
  LiquidPool = 16,
  LiquidContainer = 17,
  Rune = 18,
  LyingObject = 19,
};

/// The 11 equipment slots in their own order. On the wire and in the item
/// configuration file they are numbered differently (`from_id`/`to_id`).
enum class InventorySlot : std::uint8_t {
  Head,
  Amulet,
  Chest,
  Backpack,
  LeftHand,
  RightHand,
  BothHands,
  Ring,
  Legs,
  Feet,
  Trinket,
};

/// The slot a wire or file number names; numbers above 10 name none.
std::optional<InventorySlot> slot_from_id(std::uint8_t wire);
/// The wire number of a slot, 0 to 10.
std::uint16_t slot_to_id(InventorySlot slot);
/// The slot's name, which is also its debug text.
std::string_view slot_name(InventorySlot slot);

/// The configuration of one item type.
struct ItemConfig {
  ItemId id;
  std::optional<std::string> name;
  std::optional<std::uint8_t> minimap_color;
  std::optional<std::uint16_t> ground_speed;
  std::optional<std::uint8_t> elevation;
  std::optional<InventorySlot> slot;
  std::vector<ItemFlag> flags;

  bool has_flag(ItemFlag flag) const;
};

using ItemConfigHandle = std::shared_ptr<const ItemConfig>;

/// One item on a tile, in a container or in an equipment slot.
struct Item {
  ItemConfigHandle config;
  /// Stack size for cumulative items, fluid subtype for fluids, else what the server sent.
  std::uint8_t count = 0;
};

}  // namespace items::item

/// Debug form: the slot's name.
template <>
struct fmt::formatter<items::item::InventorySlot> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(items::item::InventorySlot slot, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(items::item::slot_name(slot), ctx);
  }
};
