// The window model: ids, the choice of a dock, and the window a dock gets
// from `AddUIWindow`, with its title-bar buttons driven by real clicks.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/window/add.hpp"
#include "window_app.hpp"

namespace {

using namespace window_tests;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each app keeps its own counters: ids taken in one world, however many and
// interleaved with another's, neither skip nor disturb the other's.
TEST(WindowIds, EachAppCountsItsOwnIdsFromOne) {
  engine::World first;
  engine::World second;
  std::vector<std::uint64_t> first_ids;
  std::vector<std::uint64_t> second_ids;
  for (int i = 0; i < 3; ++i) {
    first_ids.push_back(WindowId::next(first).value);
    first_ids.push_back(WindowId::next(first).value);
    second_ids.push_back(WindowId::next(second).value);
  }
  EXPECT_THAT(first_ids, ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_THAT(second_ids, ElementsAre(1, 2, 3));
  EXPECT_EQ(DockId::next(first).value, 1);
  EXPECT_EQ(DockId::next(first).value, 2);
  EXPECT_EQ(DockId::next(second).value, 1);
}

TEST(WindowIds, DockIdsWrapFrom255ToZero) {
  engine::World w;
  std::uint8_t previous = DockId::next(w).value;
  bool wrapped = false;
  for (int i = 0; i < 256 && !wrapped; ++i) {
    const std::uint8_t now = DockId::next(w).value;
    if (previous == 255) {
      EXPECT_EQ(now, 0);
      wrapped = true;
    } else {
      EXPECT_EQ(now, previous + 1);
    }
    previous = now;
  }
  EXPECT_TRUE(wrapped);
}

TEST(DockChoice, TriesDocksByIndexAndFallsBackToTheFirst) {
  const Entity a{1, 0}, b{2, 0}, c{3, 0};
  const float nan = std::nanf("");
  const struct {
    const char* name;
    std::vector<DockRoom> docks;
    float need;
    Entity want;
  } cases[] = {
      {"a dock without a child list is taken however small",
       {{a, 0, false, 10, 0}, {b, 1, true, 400, 0}},
       100,
       a},
      {"a dock with children and no room is skipped",
       {{a, 0, true, 400, 350}, {b, 1, true, 400, 0}},
       100,
       b},
      {"exactly enough room is room", {{a, 0, true, 400, 300}, {b, 1, true, 400, 0}}, 100, a},
      {"docks are tried in ascending Index, not in list order",
       {{a, 1, true, 400, 0}, {b, 0, true, 400, 0}},
       100,
       b},
      {"equal Index keeps the list order", {{a, 0, true, 400, 0}, {b, 0, true, 400, 0}}, 100, a},
      {"no room anywhere goes to the lowest Index",
       {{a, 1, true, 400, 400}, {b, 0, true, 400, 390}, {c, 2, true, 50, 0}},
       100,
       b},
      {"a NaN height never has room", {{a, 0, true, nan, 0}, {b, 1, true, 400, 0}}, 100, b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(choose_dock(c.docks, c.need), c.want);
  }
  EXPECT_TRUE(choose_dock({}, 10).is_null());
}

TEST(AddWindow, GoesWhereItFitsAndOverflowsTheRightDockWhenNothingDoes) {
  WindowApp app;
  app.step();
  // The right dock has no child list yet: taken although far too small.
  const Entity a = app.add("A", 1000);
  EXPECT_EQ(app.world().parent(a), app.right_dock);
  EXPECT_EQ(app.identity(a).dock_id, app.right_id);
  EXPECT_EQ(app.index(a), 0u);
  app.step();
  // The right dock is full: the left one (no child list) takes the next two.
  const Entity b = app.add("B", 50);
  app.step();
  const Entity c = app.add("C", 50);
  EXPECT_EQ(app.world().parent(b), app.left_dock);
  EXPECT_EQ(app.world().parent(c), app.left_dock);
  EXPECT_EQ(app.index(b), 0u);
  EXPECT_EQ(app.index(c), 1u);
  app.step();
  // 276 pixels left on the left, none on the right: the right dock overflows.
  const Entity d = app.add("D", 300);
  EXPECT_EQ(app.world().parent(d), app.right_dock);
  EXPECT_EQ(app.index(d), 1u);
  EXPECT_NE(app.identity(a).id, app.identity(d).id);
}

TEST(AddWindow, BuildsTheFrameAroundTheContent) {
  WindowApp app;
  const Entity extra = app.world().spawn(Node{});
  const Entity content = app.world().spawn(Node{});
  app.world().trigger(AddUIWindow{"Backpack", {extra}, content, 0});
  const Entity window = app.window_of(content);
  ASSERT_FALSE(window.is_null());
  app.step();

  ASSERT_EQ(app.children(window).size(), 3u);
  EXPECT_TRUE(app.world().has<UIWindowTitleBar>(app.title_bar(window)));
  EXPECT_TRUE(app.world().has<UIScrollableView>(app.child(app.child(window, 1), 0)));
  EXPECT_THAT(app.children(app.child(app.scroller(window), 0)), ElementsAre(content));
  EXPECT_EQ(app.world().get<UiWindowRef>(content)->window, app.identity(window).id);

  // Title text, the extra button, minimise, close.
  const auto bar = app.children(app.title_bar(window));
  ASSERT_EQ(bar.size(), 4u);
  EXPECT_EQ(app.world().get<engine::ui::UiText>(bar[0])->text, "Backpack");
  EXPECT_EQ(bar[1], extra);
  EXPECT_EQ(app.computed(bar[2]).size.width, 10);
  EXPECT_EQ(app.computed(bar[3]).size.width, 10);

  // Height 0 asks for the title bar alone; the minimum height wins.
  EXPECT_EQ(app.height_setting(window), Length::px(12));
  EXPECT_EQ(app.height(window), 32);
  EXPECT_EQ(app.height(app.title_bar(window)), 12);
  EXPECT_EQ(app.computed(window).size.width, 180);
  EXPECT_EQ(app.computed(window).position.x, 600 - 2) << "drawn 2 pixels left of its slot";
  // The resize strip: the window's bottom border and 3 pixels below it.
  EXPECT_EQ(app.top(app.handle(window)), 32 - 2);
  EXPECT_EQ(app.height(app.handle(window)), 5);
}

TEST(AddWindow, NoDockMeansNoWindow) {
  WindowApp app;
  app.world().despawn(app.left_dock);
  app.world().despawn(app.right_dock);
  const Entity content = app.world().spawn(Node{});
  app.world().trigger(AddUIWindow{"Lost", {}, content, 10});
  app.step();
  EXPECT_TRUE(app.world().query<Entity>(engine::With<UIWindow>{}).empty());
  EXPECT_FALSE(app.world().has<UiWindowRef>(content));
}

// Clicks on the title-bar buttons act on their window and reach neither the
// title bar nor the window below them.
TEST(TitleBarButtons, CloseAndMinimiseTheirWindowOnly) {
  WindowApp app;
  const Entity window = app.add("Bag", 100);
  app.step();
  std::vector<std::string> reached;
  for (Entity e : {app.title_bar(window), window}) {
    app.world().observe<engine::ui::Pointer<engine::ui::Click>>(
        e, [&reached](World&, engine::On<engine::ui::Pointer<engine::ui::Click>>&) {
          reached.push_back("click");
        });
  }
  const auto bar = app.children(app.title_bar(window));
  const Point minimise = app.centre(bar[1]);
  const Point close = app.centre(bar[2]);

  app.press_release_at(minimise.x, minimise.y);
  EXPECT_TRUE(app.world().has<UIWindowMinimized>(window));

  // Pressing a button and moving away does not drag the window.
  app.move(close.x, close.y);
  app.press();
  app.move(close.x, close.y + 20);
  EXPECT_TRUE(app.world().query<Entity>(engine::With<DraggingIntent>{}).empty());
  app.release();

  app.press_release_at(close.x, close.y);
  EXPECT_FALSE(app.world().alive(window));
  EXPECT_THAT(reached, IsEmpty());
}

}  // namespace
