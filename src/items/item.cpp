/*
 * Translates between the two slot numberings through lookup tables, and answers flag queries on a
 * configuration.
 */
#include "items/item.hpp"

#include <algorithm>
#include <array>

namespace items::item {

namespace {

// Wire number -> the slot's own number, and back; the two are inverse.
constexpr std::array<std::uint8_t, 11> kWireToSlot{6, 0, 1, 3, 2, 5, 4, 8, 9, 7, 10};
// Indexed by slot: `Head` is 0 here and 1 on the wire, and `kWireToSlot[1]` leads back to 0.
constexpr std::array<std::uint8_t, 11> kSlotToWire{1, 2, 4, 3, 6, 5, 0, 9, 7, 8, 10};
// Must follow the order of the `InventorySlot` enumerators, which serve as the index.
constexpr std::array<std::string_view, 11> kSlotNames{
    "Head",      "Amulet", "Chest", "Backpack", "LeftHand", "RightHand",
    "BothHands", "Ring",   "Legs",  "Feet",     "Trinket"};

}  // namespace

std::optional<InventorySlot> slot_from_id(std::uint8_t wire) {
  if (wire >= kWireToSlot.size()) return std::nullopt;
  return static_cast<InventorySlot>(kWireToSlot[wire]);
}

// Unchecked index: `slot` must be one of the enumerators.
std::uint16_t slot_to_id(InventorySlot slot) { return kSlotToWire[static_cast<std::size_t>(slot)]; }

std::string_view slot_name(InventorySlot slot) {
  return kSlotNames[static_cast<std::size_t>(slot)];
}

bool ItemConfig::has_flag(ItemFlag flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

}  // namespace items::item
