// Item icons: the pile and fluid pictures, the count text, the animation,
// and the dragged icon from the drag's start to its end.
#include <functional>

#include <gtest/gtest.h>

#include <engine/transform/visibility.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/pointer.hpp>
#include <text_outline/component.hpp>

#include "items/instancing.hpp"
#include "items/ui_item.hpp"
#include "map/floors.hpp"
#include "map/storage.hpp"
#include "windows_app.hpp"

namespace item_windows {
namespace {

using items::ui_item::ItemDragEnded;
using items::ui_item::ItemDragStarted;
using items::ui_item::UiItem;
using items::ui_item::UiItemDragging;
using player::interaction::mode::ItemLocation;

// `count` goes into the item unchanged. For a fluid container the same field holds the kind of
// fluid, not an amount. `pattern` is the picture's {x, y}, with x running along a row of the
// sprite's patterns.
struct PatternCase {
  const char* name;
  std::uint16_t id;
  std::uint8_t count;
  std::array<std::uint32_t, 2> pattern;
};

class IconPattern : public testing::TestWithParam<PatternCase> {};

TEST_P(IconPattern, PicksThePictureOfTheCountOrFluid) {
  const auto& c = GetParam();
  core_tests::SheetFolder folder{"small.png"};
  const auto model = appearances(folder);
  const auto shown = item(c.id, c.count);
  EXPECT_EQ(items::ui_item::icon_pattern(*shown, *model.get_item(ItemId{c.id})), c.pattern);
}

// A pile of one to four has its picture in the first row at x = count - 1, so 4 gives {3, 0}; the
// second row starts at 5, 10, 25 and 50, and the counts just below each step are tested too. A
// fluid kind is not itself a picture number: kind 2 gives {3, 1}, and kind 21 falls back to the
// first picture instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconPattern,
    testing::Values(PatternCase{"pile_of_0", ids::kCoin, 0, {0, 0}},
                    PatternCase{"pile_of_1", ids::kCoin, 1, {0, 0}},
                    PatternCase{"pile_of_4", ids::kCoin, 4, {3, 0}},
                    PatternCase{"pile_of_5", ids::kCoin, 5, {0, 1}},
                    PatternCase{"pile_of_9", ids::kCoin, 9, {0, 1}},
                    PatternCase{"pile_of_10", ids::kCoin, 10, {1, 1}},
                    PatternCase{"pile_of_24", ids::kCoin, 24, {1, 1}},
                    PatternCase{"pile_of_25", ids::kCoin, 25, {2, 1}},
                    PatternCase{"pile_of_49", ids::kCoin, 49, {2, 1}},
                    PatternCase{"pile_of_50", ids::kCoin, 50, {3, 1}},
                    PatternCase{"pile_of_255", ids::kCoin, 255, {3, 1}},
                    PatternCase{"stack_without_pile_pictures", ids::kArrow, 30, {0, 0}},
                    PatternCase{"fluid_kind_2", ids::kFlask, 2, {3, 1}},
                    PatternCase{"fluid_kind_1", ids::kFlask, 1, {1, 0}},
                    PatternCase{"fluid_kind_0", ids::kFlask, 0, {0, 0}},
                    PatternCase{"fluid_kind_21", ids::kFlask, 21, {0, 0}},
                    PatternCase{"plain_item_ignores_count", ids::kSword, 7, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same fluid 2 picks {3, 1} on the 4 x 2 flask. Here a remainder or division by the raw sizes
// would be undefined, while a size of one leaves {0, 0} as the one possible answer.
TEST(IconPatternSizes, AFluidOnAPatternOfSizeZeroCountsItAsOne) {
  core::sprite::SpriteConfig flat;
  flat.pattern_x = 0;
  flat.pattern_y = 0;
  EXPECT_EQ(items::ui_item::icon_pattern(*item(ids::kFlask, 2), flat),
            (std::array<std::uint32_t, 2>{0, 0}));
}

class Icons : public WindowsApp {
 protected:
  Entity spawn_icon(std::uint16_t id, std::uint8_t count) {
    Entity icon =
        items::ui_item::spawn_ui_item(item(id, count), world().res<core::sprite::Appearances>(),
                                      world().res<game_ui::assets::GameUiAssets>().font_bold, 3, 4)
            .spawn(world().commands());
    // The spawn goes through the command queue, so the flush is what lets a caller read the icon's
    // components and children straight away, without running a frame.
    world().flush();
    return icon;
  }
};

// The count is text only for a cumulative item of two or more. The flask's 5 is a fluid kind and
// the sword does not stack, so neither gets a child node, and an empty `text` stands for that.
TEST_F(Icons, StacksOfTwoOrMoreShowTheirCountOutlinedInTheCorner) {
  enter();
  struct Case {
    std::uint16_t id;
    std::uint8_t count;
    std::optional<std::string> text;
  };
  for (const Case& c :
       {Case{ids::kCoin, 1, {}}, Case{ids::kCoin, 0, {}}, Case{ids::kCoin, 2, "2"},
        Case{ids::kArrow, 100, "100"}, Case{ids::kFlask, 5, {}}, Case{ids::kSword, 9, {}}}) {
    // `int{}` makes the count print as a number; a `uint8_t` would be streamed as a character, 100
    // as "d".
    SCOPED_TRACE(testing::Message() << "item " << c.id << " count " << int{c.count});
    const Entity icon = spawn_icon(c.id, c.count);
    const auto kids = children(icon);
    if (!c.text) {
      EXPECT_TRUE(kids.empty());
      continue;
    }
    ASSERT_EQ(kids.size(), 1u);
    const auto* text = world().get<engine::ui::UiText>(kids[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, *c.text);
    EXPECT_EQ(text->size, 10);
    EXPECT_EQ(text->color, engine::ui::Color::white());
    EXPECT_EQ(*world().get<text_outline::TextOutline>(kids[0]),
              (text_outline::TextOutline{1.0f, engine::ui::Color::black()}));
    // The count lies over the icon, so it must let the pointer through to the icon beneath.
    EXPECT_EQ(*world().get<engine::ui::Pickable>(kids[0]), engine::ui::Pickable::ignore());
    const auto& corner = world().get<engine::ui::Node>(kids[0])->style;
    EXPECT_EQ(corner.position_type, engine::ui::PositionType::Absolute);
    EXPECT_EQ(corner.right, engine::ui::Length::px(0));
    EXPECT_EQ(corner.bottom, engine::ui::Length::px(0));
  }
}

TEST_F(Icons, TheImageShowsTheAtlasCellOfThePictureAndFollowsTheAnimation) {
  enter();
  const Entity pile = spawn_icon(ids::kCoin, 10);  // pattern (1, 1): cell 8 + 1 + 4
  const auto* image = world().get<engine::ui::UiImage>(pile);
  ASSERT_TRUE(image->atlas);
  EXPECT_EQ(image->atlas->index, 13u);
  // The grid is the sheet's {8, 4}, not the sprite's 4 x 2 patterns: index 13 is row 1, column 5,
  // since 1 * 8 + 5 = 13.
  EXPECT_EQ(image->atlas->layout.columns(), 8u);
  EXPECT_EQ(image->atlas->layout.rows(), 4u);
  EXPECT_EQ(world().get<engine::ui::Node>(pile)->style.width, engine::ui::Length::px(32));
  EXPECT_EQ(*world().get<engine::ui::VisualOffset>(pile),
            (engine::ui::VisualOffset{engine::ui::Length::px(3), engine::ui::Length::px(4)}));

  const Entity torch = spawn_icon(ids::kTorch, 1);
  t.step();
  EXPECT_EQ(world().get<engine::ui::UiImage>(torch)->atlas->index, 4u);
  // The torch has cells 4 and 5 at 100 ms each. Ticking the animator by hand moves it exactly one
  // phase whatever a test frame lasts, and the step after it brings the new phase into the image.
  world().get_mut<core::animation::SpriteAnimator>(torch).edit().tick(
      std::chrono::milliseconds(100));
  t.step();
  EXPECT_EQ(world().get<engine::ui::UiImage>(torch)->atlas->index, 5u);
}

class Dragging : public WindowsApp {
 protected:
  const map::position::Position tile{10, 10, 7};

  void SetUp() override {
    enter();
    // The tile is written straight into the map, so it has to be queued as changed by hand; the
    // step then draws it. The stack is the sword at index 0 and three coins at index 1.
    auto& map = world().res_mut<map::storage::Map>().bypass();
    map.tiles[tile].items = {item(ids::kSword), item(ids::kCoin, 3)};
    world().res_mut<items::instancing::ChangedTileQueue>().bypass().push(tile);
    t.step();
  }
  // Drawn items are in stack order, so `drawn(1)` is the coins. The index is not checked, so do
  // not call this once the tile has been emptied.
  Entity drawn(std::size_t index) {
    return children(world().res<items::instancing::ItemState>().roots.at(tile))[index];
  }
  engine::Visibility visibility(Entity e) { return *world().get<engine::Visibility>(e); }
  // The event carries a new item with a count of 3, equal to the tile's coins by default but not
  // the same object. The flush applies what the observers queued before the test looks.
  void start(ItemLocation from, std::uint16_t id = ids::kCoin) {
    world().trigger(ItemDragStarted{from, item(id, 3)});
    world().flush();
  }
  void end() {
    world().trigger(ItemDragEnded{});
    world().flush();
  }
};

TEST_F(Dragging, AMapItemHidesWhileItsIconFollowsThePointerAndShowsAgainAtTheEnd) {
  hover().screen_position = {40, 50};
  start(ItemLocation{ItemLocation::Tile{tile, 1}});
  EXPECT_EQ(visibility(drawn(1)), engine::Visibility::Hidden);
  EXPECT_EQ(visibility(drawn(0)), engine::Visibility::Inherited);
  const auto icons = all<UiItemDragging>();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(world().get<engine::ui::ZIndex>(icons[0])->value, 100);
  // Having no parent, the icon is placed from the screen's corner, so its offset can equal the
  // pointer's position.
  EXPECT_EQ(world().parent(icons[0]), Entity::null());

  hover().screen_position = {200, 120};
  t.step();
  EXPECT_EQ(*world().get<engine::ui::VisualOffset>(icons[0]),
            (engine::ui::VisualOffset{engine::ui::Length::px(200), engine::ui::Length::px(120)}));

  end();
  EXPECT_TRUE(all<UiItemDragging>().empty());
  // The item goes back to `Inherited`, not `Visible`, which would show it even on a hidden floor.
  EXPECT_EQ(visibility(drawn(1)), engine::Visibility::Inherited);
}

TEST_F(Dragging, HoweverTheDragEndsTheMapItemFollowsItsFloorAgain) {
  const struct {
    const char* name;
    std::function<void()> end_drag;
  } cases[] = {
      {"dropped or cancelled", [this] { end(); }},
      {"another drag started",
       [this] {
         start(ItemLocation{ItemLocation::Container{7, 2}});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(ItemLocation{ItemLocation::Tile{tile, 1}});
    c.end_drag();
    // A roof now hides the player's floor: the item goes with it.
    const Entity floor = world().res<map::floors::FloorEntities>()[tile.z];
    world().insert(floor, engine::Visibility::Hidden);
    // Running the propagation alone keeps the other systems of a frame from changing the floor's
    // visibility between the insert and the check.
    engine::propagate_visibility(world());
    // An item put back as `Visible` would fail here; one left `Hidden` would pass here and fail
    // the check after the floor is shown again.
    EXPECT_FALSE(world().get<engine::InheritedVisibility>(drawn(1))->visible);
    world().insert(floor, engine::Visibility::Visible);
    // In the second case this ends the drag from the container; in the first no drag is left and
    // it does nothing.
    end();
    engine::propagate_visibility(world());
    EXPECT_TRUE(world().get<engine::InheritedVisibility>(drawn(1))->visible);
  }
}

TEST_F(Dragging, AnItemFromAContainerStaysInItsSlotAndASecondStartReplacesTheIcon) {
  start(ItemLocation{ItemLocation::Container{7, 2}});
  const auto first = all<UiItemDragging>();
  ASSERT_EQ(first.size(), 1u);
  start(ItemLocation{ItemLocation::Inventory{InventorySlot::Head}}, ids::kSword);
  const auto second = all<UiItemDragging>();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0], first[0]);
  EXPECT_EQ(world().get<UiItem>(second[0])->item->config->id, ItemId{ids::kSword});
  // The first drag carried the same kind and count as the tile's coins, so the item to hide must
  // be found by its location, not by what it is.
  EXPECT_EQ(visibility(drawn(1)), engine::Visibility::Inherited);
}

TEST_F(Dragging, AMapItemThatCannotBeFoundShowsNoIcon) {
  // The stack has indexes 0 and 1, so 2 is one past its end; the other place is a tile that was
  // never filled.
  for (const auto& place : {ItemLocation::Tile{tile, 2}, ItemLocation::Tile{{11, 10, 7}, 0}}) {
    start(ItemLocation{place});
    EXPECT_TRUE(all<UiItemDragging>().empty());
  }
  end();  // no icon: nothing happens
  EXPECT_EQ(visibility(drawn(1)), engine::Visibility::Inherited);
}

TEST_F(Dragging, TheIconGoesAtTheEndEvenWhenTheTileWasEmptiedMeanwhile) {
  start(ItemLocation{ItemLocation::Tile{tile, 1}});
  world().res_mut<map::storage::Map>().bypass().tiles[tile].items.clear();
  world().res_mut<items::instancing::ChangedTileQueue>().bypass().push(tile);
  // This step takes the hidden item's drawing away, so the end of the drag has nothing to show
  // again and must still remove the icon.
  t.step();
  end();
  EXPECT_TRUE(all<UiItemDragging>().empty());
}

TEST_F(Dragging, TheIconGoesWhenTheGameEndsDuringTheDrag) {
  start(ItemLocation{ItemLocation::Container{7, 2}});
  // Without this check the test would also pass if no icon had ever appeared.
  ASSERT_EQ(all<UiItemDragging>().size(), 1u);
  leave_game();
  EXPECT_TRUE(all<UiItemDragging>().empty());
}

}  // namespace
}  // namespace item_windows
