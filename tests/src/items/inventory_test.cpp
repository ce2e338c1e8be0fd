// The equipment window: its columns and placeholders, the icons that follow
// the equipment, the soul and capacity boxes, and the hovered slot.
#include <gtest/gtest.h>

#include <engine/ui/look.hpp>

#include "items/inventory.hpp"
#include "items/ui_item.hpp"
#include "windows_app.hpp"

namespace item_windows {
namespace {

using items::inventory::CapDisplay;
using items::inventory::InventorySlotUi;
using items::inventory::SoulDisplay;
using player::components::PlayerInventory;

// The helpers find a slot by its InventorySlotUi component and read it by child order: the first
// child is the picture, either placeholder or background, and the icon is whichever child carries
// a UiItem. A change in the order of the children breaks them.
class Equipment : public WindowsApp {
 protected:
  // Null when no node carries the slot, which is what the test of BothHands relies on.
  Entity slot_node(InventorySlot slot) {
    for (auto [e, ui] : world().query<Entity, const InventorySlotUi>())
      if (ui.slot == slot) return e;
    return Entity::null();
  }
  /// The icon in the slot, or null.
  Entity icon(InventorySlot slot) {
    for (Entity child : children(slot_node(slot)))
      if (world().has<items::ui_item::UiItem>(child)) return child;
    return Entity::null();
  }
  /// The image the first child of the slot shows.
  game_ui::assets::ImageHandle picture(InventorySlot slot) {
    return world().get<engine::ui::UiImage>(children(slot_node(slot)).front())->image;
  }
  const game_ui::assets::GameUiAssets& ui() { return world().res<game_ui::assets::GameUiAssets>(); }
  // The value is the third child of a box; the box must have at least three children, with a text
  // at that place.
  std::string box_value(Entity box) {
    return world().get<engine::ui::UiText>(children(box)[2])->text;
  }
  // A null item removes the slot's entry instead of storing null in it. The step afterwards lets
  // the window follow the change before the caller looks.
  void equip(InventorySlot slot, std::shared_ptr<const items::item::Item> it) {
    auto inventory = world().res_mut<PlayerInventory>();
    if (it) {
      inventory.edit().items[slot] = std::move(it);
    } else {
      inventory.edit().items.erase(slot);
    }
    t.step();
  }
};

// Each column lists its slots from top to bottom. The outer two end in a box, soul on the left and
// capacity on the right, which is why back() finds them; the middle column has a fourth slot
// instead.
TEST_F(Equipment, ThreeColumnsOfSlotsWithTheirPlaceholdersAndTheTwoBoxes) {
  enter({}, 40000);
  const auto windows = children(dock);
  ASSERT_EQ(windows.size(), 2u);  // the minimap first, the equipment last
  const Entity content = children(windows[1])[0];
  const auto columns = children(content);
  ASSERT_EQ(columns.size(), 3u);
  const std::vector<std::vector<InventorySlot>> want{
      {InventorySlot::Amulet, InventorySlot::LeftHand, InventorySlot::Ring},
      {InventorySlot::Head, InventorySlot::Chest, InventorySlot::Legs, InventorySlot::Feet},
      {InventorySlot::Backpack, InventorySlot::RightHand, InventorySlot::Trinket}};
  for (std::size_t c = 0; c < 3; ++c) {
    const auto column = children(columns[c]);
    for (std::size_t r = 0; r < want[c].size(); ++r)
      EXPECT_EQ(world().get<InventorySlotUi>(column[r])->slot, want[c][r]);
  }
  EXPECT_TRUE(world().has<SoulDisplay>(children(columns[0]).back()));
  EXPECT_TRUE(world().has<CapDisplay>(children(columns[2]).back()));
  EXPECT_EQ(box_value(children(columns[0]).back()), "0");
  EXPECT_EQ(box_value(children(columns[2]).back()), "400");
  // An item for both hands has no place in the window, so no node may exist for it.
  EXPECT_TRUE(slot_node(InventorySlot::BothHands).is_null());

  const struct {
    InventorySlot slot;
    game_ui::assets::ImageHandle image;
  } placeholders[] = {{InventorySlot::Head, ui().inventory.no_helmet},
                      {InventorySlot::Amulet, ui().inventory.no_amulet},
                      {InventorySlot::Chest, ui().inventory.no_armor},
                      {InventorySlot::Backpack, ui().inventory.no_bag},
                      {InventorySlot::LeftHand, ui().inventory.no_weapon_left},
                      {InventorySlot::RightHand, ui().inventory.no_weapon_right},
                      {InventorySlot::Ring, ui().inventory.no_ring},
                      {InventorySlot::Legs, ui().inventory.no_legs},
                      {InventorySlot::Feet, ui().inventory.no_boots},
                      {InventorySlot::Trinket, ui().background_dark}};
  // An empty slot holds its placeholder and nothing else. The trinket has no picture of its own
  // and shows the plain dark background, so its picture alone cannot tell empty from filled; the
  // child count does.
  for (const auto& p : placeholders) {
    SCOPED_TRACE(items::item::slot_name(p.slot));
    EXPECT_EQ(picture(p.slot), p.image);
    EXPECT_EQ(children(slot_node(p.slot)).size(), 1u);
  }
}

TEST_F(Equipment, EquippingShowsTheIconOverTheBackgroundAndUnequippingThePlaceholder) {
  // The item is there on entry, so the first build of the window is covered as well as the later
  // change through equip().
  enter({{InventorySlot::Head, item(ids::kSword)}});
  EXPECT_FALSE(icon(InventorySlot::Head).is_null());
  EXPECT_EQ(picture(InventorySlot::Head), ui().background_dark);

  equip(InventorySlot::LeftHand, item(ids::kSword));
  EXPECT_EQ(picture(InventorySlot::LeftHand), ui().background_dark);
  const Entity sword = icon(InventorySlot::LeftHand);
  ASSERT_FALSE(sword.is_null());
  EXPECT_TRUE(children(sword).empty());  // equipped items carry no number

  equip(InventorySlot::LeftHand, nullptr);
  EXPECT_TRUE(icon(InventorySlot::LeftHand).is_null());
  EXPECT_EQ(picture(InventorySlot::LeftHand), ui().inventory.no_weapon_left);
}

// Comparing entities shows that the icon was kept, not rebuilt alike. The new but equal torch, the
// sword on the legs and the capacity each change the inventory, so the window has several
// occasions to replace it.
TEST_F(Equipment, AnUnchangedItemKeepsItsIconAndAnItemForBothHandsIsShownNowhere) {
  enter({{InventorySlot::Head, item(ids::kTorch)}});
  const Entity torch = icon(InventorySlot::Head);
  equip(InventorySlot::Head, item(ids::kTorch));  // a new value, the same id and count
  equip(InventorySlot::Legs, item(ids::kSword));
  world().res_mut<PlayerInventory>().edit().capacity = 500;
  t.step();
  EXPECT_EQ(icon(InventorySlot::Head), torch);

  equip(InventorySlot::BothHands, item(ids::kSword));
  // Counts over the whole world instead of one slot, so an icon for BothHands would be found
  // wherever it was put.
  std::size_t swords = 0;
  for (auto [e, ui_item] : world().query<Entity, const items::ui_item::UiItem>())
    if (ui_item.item->config->id == ItemId{ids::kSword}) ++swords;
  EXPECT_EQ(swords, 1u);  // the one on the legs
}

// The shown number is the capacity divided by 100 without rounding: 99 gives 0 and 12345 gives
// 123. The largest 32-bit value, 4294967295, gives 42949672. The box is looked up once, so it must
// also survive every change of its text.
TEST_F(Equipment, TheCapacityShowsItsHundredsTruncated) {
  enter({}, 0);
  const Entity box = all<CapDisplay>().front();
  for (const auto& [capacity, text] : std::vector<std::pair<std::uint32_t, std::string>>{
           {40000, "400"}, {12345, "123"}, {99, "0"}, {0, "0"}, {4294967295u, "42949672"}}) {
    world().res_mut<PlayerInventory>().edit().capacity = capacity;
    t.step();
    EXPECT_EQ(box_value(box), text) << capacity;
  }
}

TEST_F(Equipment, AHoveredSlotIsNamedAndOutlinedOnlyDuringAStartedDrag) {
  enter();
  // Pointing at a node needs its place on the screen, which this extra frame provides.
  t.step();  // laid out
  const Entity ring = slot_node(InventorySlot::Ring);
  point_at(ring);
  EXPECT_EQ(hover().inventory_slot, std::optional{InventorySlot::Ring});
  // The hovered slot is recorded without a drag too; only the outline depends on one.
  EXPECT_EQ(world().get<engine::ui::Outline>(ring), nullptr);
  point_at(10, 10);
  EXPECT_FALSE(hover().inventory_slot);

  using player::interaction::mode::InteractionMode;
  // The leading true marks the drag as started. The mode is set directly, without any pointer
  // movement that would begin a drag.
  world().res_mut<InteractionMode>().edit().value = InteractionMode::Dragging{
      true, *item(ids::kSword), player::interaction::mode::ItemLocation{}};
  point_at(ring);
  EXPECT_EQ(hover().inventory_slot, std::optional{InventorySlot::Ring});
  ASSERT_NE(world().get<engine::ui::Outline>(ring), nullptr);
  EXPECT_EQ(*world().get<engine::ui::Outline>(ring),
            (engine::ui::Outline{1, 0, engine::ui::Color{0.8f, 0.8f, 0.8f, 1}}));
  // The drag is still on here, so it is leaving the slot that takes the outline away, not the end
  // of the drag.
  point_at(10, 10);
  EXPECT_EQ(world().get<engine::ui::Outline>(ring), nullptr);
  EXPECT_FALSE(hover().inventory_slot);
}

}  // namespace
}  // namespace item_windows
