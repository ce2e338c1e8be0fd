/*
 * Pins the wire numbers of the equipment slots, 0 to 10 with nothing above, as a round trip in
 * both directions, and the debug text of item ids and slots.
 */
#include "items/item.hpp"

#include <gtest/gtest.h>

namespace {

using items::item::InventorySlot;
using items::item::slot_from_id;
using items::item::slot_to_id;

TEST(InventorySlot, WireNumbersAtTheEdges) {
  EXPECT_EQ(slot_from_id(0), InventorySlot::BothHands);
  EXPECT_EQ(slot_from_id(10), InventorySlot::Trinket);
  EXPECT_EQ(slot_from_id(11), std::nullopt);
  EXPECT_EQ(slot_from_id(255), std::nullopt);
}

TEST(InventorySlot, MappingsAreInverse) {
  for (std::uint8_t w = 0; w <= 10; ++w) {
    auto slot = slot_from_id(w);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot_to_id(*slot), w);
  }
  // Starting from the enum's own values shows that no two slots share a wire number.
  for (std::uint8_t s = 0; s <= 10; ++s) {
    auto slot = static_cast<InventorySlot>(s);
    EXPECT_EQ(slot_from_id(static_cast<std::uint8_t>(slot_to_id(slot))), slot);
  }
}

TEST(ItemId, DebugForm) {
  EXPECT_EQ(fmt::format("{}", items::item::ItemId{5}), "ItemId(5)");
  EXPECT_EQ(fmt::format("{}", InventorySlot::LeftHand), "LeftHand");
}

}  // namespace
