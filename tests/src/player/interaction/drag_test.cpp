// Item drags on the in-game screen: picking up, the start threshold, and the
// drop with its destination rules and the split dialog.
#include <functional>

#include <gtest/gtest.h>
#include <spdlog/common.h>

#include "player/interaction/gestures.hpp"
#include "src/player/interaction/gesture_world.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace gesture_tests;

// Each tile differs from the others in one property that a pick-up or a drop depends on.
constexpr Position kPotTile{102, 100, 7};
constexpr Position kFloor{200, 200, 7};
constexpr Position kCarpetTile{103, 100, 7};
constexpr Position kBareTile{104, 100, 7};
constexpr Position kLeverTile{105, 100, 7};

// A pot on the floor next to the player, open floor far away, a floor under
// a carpet, a pot on no floor, a fixed lever; a bag holding coins, an axe
// and a helmet with room for five more; a full bag; a helmet worn.
struct DragWorld : GestureWorld {
  engine::Entity bag;
  // Both containers carry the id kBagId, so only the entity tells them apart.
  engine::Entity full_bag;
  DragWorld() {
    lay(kPotTile, {kGround, kPot});
    lay(kFloor, {kGround});
    lay(kCarpetTile, {kGround, kCarpet});
    lay(kBareTile, {kPot});
    lay(kLeverTile, {kGround, kLever});
    // Slot 0 holds ten coins, slot 1 the axe and slot 2 the helmet; slots 3 to 7 are empty.
    bag = container({kCoins, kAxe, kHelmet}, 8);
    full_bag = container({kPot, kPot}, 2);
    wear(InventorySlot::Head, kHelmet);
  }
};

using Over = std::function<void(DragWorld&)>;
// The case tables are built before any world exists, so these helpers return an action that is run
// later on the fresh world of each case.
Over tile(Position p) {
  return [p](DragWorld& w) { w.over_tile(p); };
}
Over slot(std::size_t s) {
  // The bag is looked up when the action runs, because its entity belongs to that case's world.
  return [s](DragWorld& w) { w.over_slot(w.bag, s); };
}
Over worn(InventorySlot s) {
  return [s](DragWorld& w) { w.over_worn(s); };
}

TEST(DragStart, OnlyAPrimaryDragOnAMovableItemPicksItUp) {
  using P = PointerButton;
  struct Case {
    const char* name;
    InteractionMode mode;
    P button;
    Over over;
    std::string mode_after;
  };
  // A drag start must leave targeting alone, even over an item it could otherwise pick up.
  const InteractionMode aiming{InteractionMode::Targeting{TargetingKind::Spell, 3, {}}};
  // A drag already started from another tile. The secondary button cannot begin a new one, yet it
  // still clears this one, so the mode falls back to normal.
  const InteractionMode old_drag{
      InteractionMode::Dragging{true, *GestureWorld::item(kPot), {ItemLocation::Tile{kFloor, 0}}}};
  const std::vector<Case> cases = {
      {"the top item of a tile", {}, P::Primary, tile(kPotTile), "dragging, not started"},
      {"a container slot's item", {}, P::Primary, slot(1), "dragging, not started"},
      {"a worn item", {}, P::Primary, worn(InventorySlot::Head), "dragging, not started"},
      {"a fixed item", {}, P::Primary, tile(kLeverTile), "normal"},
      {"an empty container slot", {}, P::Primary, slot(6), "normal"},
      {"an empty equipment slot", {}, P::Primary, worn(InventorySlot::Feet), "normal"},
      {"the secondary button", {}, P::Secondary, tile(kPotTile), "normal"},
      {"an earlier drag is dropped", old_drag, P::Secondary, tile(kPotTile), "normal"},
      {"targeting stays", aiming, P::Primary, tile(kPotTile), "targeting"},
  };
  for (const auto& c : cases) {
    DragWorld w;
    w.mode() = c.mode;
    c.over(w);
    w.drag_start(c.button);
    EXPECT_EQ(w.mode_name(), c.mode_after) << c.name;
    // Picking up only changes the mode. The event that announces a drag waits until the pointer
    // has moved far enough.
    EXPECT_TRUE(w.take().empty()) << c.name;
  }
}

TEST(DragStart, TheDraggedItemAndItsPlaceAreKept) {
  DragWorld w;
  w.over_slot(w.bag, 0);
  w.drag_start();
  // std::get throws if the mode is not a drag, which fails the test before the fields are read.
  const auto& drag = std::get<InteractionMode::Dragging>(w.world.res<InteractionMode>().value);
  EXPECT_EQ(drag.item.config->id, kCoins);
  EXPECT_EQ(drag.item.count, 10);
  EXPECT_EQ(drag.source, (ItemLocation{ItemLocation::Container{kBagId, 0}}));
}

TEST(DragStart, TakesTheItemPressedOnThoughThePointerHasLeftIt) {
  struct Case {
    const char* name;
    Over pressed;
    ItemLocation source;
  };
  const std::vector<Case> cases = {
      {"a container slot", slot(1), {ItemLocation::Container{kBagId, 1}}},
      {"an equipment slot",
       worn(InventorySlot::Head),
       {ItemLocation::Inventory{InventorySlot::Head}}},
  };
  for (const auto& c : cases) {
    DragWorld w;
    c.pressed(w);
    // The pointer left the slot before the drag started: nothing is hovered.
    w.hover() = {};
    // Clearing the hover state leaves `node` on the icon inside the slot, so the event still
    // begins there and bubbles up through the slot. The source has to come from that path.
    w.drag_start();
    const auto* drag =
        std::get_if<InteractionMode::Dragging>(&w.world.res<InteractionMode>().value);
    ASSERT_NE(drag, nullptr) << c.name;
    EXPECT_EQ(drag->source, c.source) << c.name;
  }
}

TEST(Drag, StartsOnceTheLargerAxisMovedAWholePixel) {
  struct Case {
    float dx, dy;
    bool started;
  };
  // The larger of the two distances must reach 1. Moving (0.5, 0.5) adds up to 1 but its larger
  // axis is 0.5, and (0.99, -0.99) is about 1.4 long, yet neither starts the drag.
  const std::vector<Case> cases = {
      {-30, 0, true}, {0, 1, true}, {0.5F, -1, true}, {0.5F, 0.5F, false}, {0.99F, -0.99F, false},
  };
  for (const auto& c : cases) {
    DragWorld w;
    w.over_tile(kPotTile);
    w.drag_start();
    w.drag_by(c.dx, c.dy);
    const auto name = fmt::format("moved {}, {}", c.dx, c.dy);
    if (c.started) {
      // The pot has item id 2 and lies on the ground item, hence stack index 1.
      EXPECT_EQ(w.take(), std::vector<std::string>{"drag of 2 from tile 102/100/7#1"}) << name;
      EXPECT_EQ(w.mode_name(), "dragging") << name;
    } else {
      EXPECT_TRUE(w.take().empty()) << name;
      EXPECT_EQ(w.mode_name(), "dragging, not started") << name;
    }
  }
}

TEST(Drag, StartsOnlyOnce) {
  DragWorld w;
  w.over_tile(kPotTile);
  w.drag_start();
  // Both motions pass the threshold, but only the first may announce the drag.
  w.drag_by(5, 0);
  w.drag_by(10, 0);
  EXPECT_EQ(w.take().size(), 1U);
}

TEST(Drop, GoesWhereThePlaceUnderThePointerTakesIt) {
  struct Case {
    const char* name;
    Over from;
    Over to;
    std::vector<std::string> effect;
  };
  const std::string ended = "drag ended";
  // In a line such as "move 1 of 2", 1 is the amount and 2 the item id. A refused drop leaves only
  // the end of the drag. A tile needs a floor and no bottom item, a container needs room, and an
  // equipment slot must fit the item, with two-handed items going to the left hand alone. The head
  // already wears a helmet, so an occupied slot does not prevent the move.
  const std::vector<Case> cases = {
      {"onto open floor",
       tile(kPotTile),
       tile(kFloor),
       {ended, "move 1 of 2 tile 102/100/7#1 -> tile 200/200/7#0"}},
      {"back onto its own tile", tile(kPotTile), tile(kPotTile), {ended}},
      {"onto a tile with a bottom item", tile(kPotTile), tile(kCarpetTile), {ended}},
      {"onto a tile without a floor", tile(kPotTile), tile(kBareTile), {ended}},
      {"onto a tile the map does not hold", tile(kPotTile), tile({300, 300, 7}), {ended}},
      {"into a container slot",
       tile(kPotTile),
       slot(5),
       {ended, "move 1 of 2 tile 102/100/7#1 -> bag 4#5"}},
      {"into a full container",
       tile(kPotTile),
       [](DragWorld& w) { w.over_slot(w.full_bag, 0); },
       {ended}},
      {"back onto its own slot", slot(1), slot(1), {ended}},
      {"onto another slot of its container",
       slot(1),
       slot(4),
       {ended, "move 1 of 9 bag 4#1 -> bag 4#4"}},
      {"out of a bag onto far floor",
       slot(2),
       tile(kFloor),
       {ended, "move 1 of 10 bag 4#2 -> tile 200/200/7#0"}},
      {"a helmet onto the head",
       slot(2),
       worn(InventorySlot::Head),
       {ended, "move 1 of 10 bag 4#2 -> worn Head"}},
      {"a helmet onto the feet", slot(2), worn(InventorySlot::Feet), {ended}},
      {"a two-handed axe into the left hand",
       slot(1),
       worn(InventorySlot::LeftHand),
       {ended, "move 1 of 9 bag 4#1 -> worn LeftHand"}},
      {"a two-handed axe into the right hand", slot(1), worn(InventorySlot::RightHand), {ended}},
      {"a pot onto an equipment slot", tile(kPotTile), worn(InventorySlot::LeftHand), {ended}},
      {"off every window and the view",
       tile(kPotTile),
       [](DragWorld& w) { w.over_nothing(); },
       {ended}},
      {"a worn helmet into the bag",
       worn(InventorySlot::Head),
       slot(3),
       {ended, "move 1 of 10 worn Head -> bag 4#3"}},
  };
  for (const auto& c : cases) {
    DragWorld w;
    c.from(w);
    // The destination is passed as an action because the hover state must change after the drag
    // has begun and before it ends.
    w.drag_to([&] { c.to(w); });
    auto seen = w.take();
    // Fatal when empty, since front() and erase() below need a first line.
    ASSERT_FALSE(seen.empty()) << c.name;
    EXPECT_TRUE(seen.front().starts_with("drag of ")) << c.name;  // the start
    seen.erase(seen.begin());
    EXPECT_EQ(seen, c.effect) << c.name;
    EXPECT_EQ(w.mode_name(), "normal") << c.name;
  }
}

TEST(Drop, AnUnstartedDragEndsWithoutAMove) {
  DragWorld w;
  w.over_tile(kPotTile);
  w.drag_start();
  // Half a pixel stays under the threshold. The pointer then rests on floor that would accept the
  // pot, so the missing start is what prevents the move.
  w.drag_by(0.5F, 0);
  w.over_tile(kFloor);
  w.drag_end();
  EXPECT_EQ(w.take(), std::vector<std::string>{"drag ended"});
  EXPECT_EQ(w.mode_name(), "normal");
}

TEST(Drop, CtrlOnAStackOpensTheSplitDialog) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    std::uint8_t count;
    std::string effect;
  };
  // Either Ctrl key opens the dialog, but a single coin cannot be split and moves at once. Here
  // "split 10 of 7" means ten of item id 7.
  const std::vector<Case> cases = {
      {"ctrl on ten coins",
       {KeyCode::ControlRight},
       10,
       "split 10 of 7 tile 102/100/7#1 -> tile 200/200/7#0"},
      {"ctrl on one coin",
       {KeyCode::ControlLeft},
       1,
       "move 1 of 7 tile 102/100/7#1 -> tile 200/200/7#0"},
      {"ten coins without ctrl", {}, 10, "move 10 of 7 tile 102/100/7#1 -> tile 200/200/7#0"},
  };
  for (const auto& c : cases) {
    DragWorld w;
    // Laying replaces the pot, and the count goes to each item laid, the ground included.
    w.lay(kPotTile, {kGround, kCoins}, c.count);
    w.over_tile(kPotTile);
    w.drag_start();
    w.drag_by(-30, 0);
    // Discards the line that announces the drag, so that only the drop is compared.
    w.take();
    // The keys go down after the drag has started: what counts is what is held at the drop,
    // because each event carries the keys held when it is fired.
    w.hold(c.keys);
    w.over_tile(kFloor);
    w.drag_end();
    EXPECT_EQ(w.take(), (std::vector<std::string>{"drag ended", c.effect})) << c.name;
  }
}

TEST(Drop, AnEquipmentDropLogsTheHoverStateAndTheTwoSlots) {
  DragWorld w;
  w.over_slot(w.bag, 1);
  w.drag_start();
  w.drag_by(0, 12);
  // The capture begins after the drag has started, so the lines compared belong to the drop.
  support::LogCapture log;
  w.over_worn(InventorySlot::RightHand);
  // Set after over_worn, which resets the whole hover state and would wipe the position.
  w.hover().screen_position = {410, 96.5F};
  w.drag_end();
  // The reset explains each None in the state line. The last line gives the slot the axe is made
  // for, then the slot it was dropped on.
  EXPECT_EQ(log.texts("player::interaction::hover", spdlog::level::info),
            (std::vector<std::string>{
                "valid_drop_target",
                "Hover: MouseHoverState { screen_position: (410, 96.5), tile_position: None, "
                "agent: None, container: None, container_slot: None, inventory_slot: "
                "Some(RightHand) }",
                "BothHands -> RightHand"}));
}

}  // namespace
