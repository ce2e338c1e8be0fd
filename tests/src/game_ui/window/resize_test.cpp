// Resizing by the bottom edge: the rule that takes room from the windows
// below (never giving any window a negative height), and real drags of the
// resize handle with the row-resize cursor.
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/window/plugin.hpp>

#include "game_ui/window/resize.hpp"
#include "player/interaction/mode.hpp"
#include "window_app.hpp"

namespace {

using namespace window_tests;
using ::testing::ElementsAreArray;
using Plan = std::vector<std::optional<float>>;
constexpr std::nullopt_t kNone = std::nullopt;

TEST(ResizePlan, TakesRoomFromTheWindowsBelowBottomMostFirst) {
  // The dock is 400 high; windows above and below take `others`.
  const struct {
    const char* name;
    float requested, start, others;
    std::vector<ResizeCandidate> below;  // bottom-most first
    std::optional<float> height;
    Plan taken;
  } cases[] = {
      {"room in the dock", 140, 100, 0, {}, 140, {}},
      {"below the minimum is ignored", 31, 100, 0, {}, kNone, {}},
      {"the bottom window gives first", 200, 100, 250, {{100, 100}, {150, 150}}, 200, {50, kNone}},
      {"each gives down to 32, the rest is refused",
       350,
       100,
       250,
       {{100, 100}, {150, 150}},
       336,
       {32, 32}},
      {"nothing below: fill the dock when it started with room", 200, 100, 250, {}, 150, {}},
      {"nothing below and no room: unchanged", 200, 150, 250, {}, kNone, {}},
      {"windows at the minimum give nothing", 200, 150, 250, {{32, 32}}, kNone, {kNone}},
      // No pixel height below: the room comes from its laid-out height.
      {"an automatic height gives from its laid-out height",
       200,
       100,
       250,
       {{100, kNone}},
       200,
       {50}},
      {"an automatic height stops at the minimum",
       350,
       100,
       250,
       {{100, kNone}, {150, kNone}},
       336,
       {32, 32}},
      // The others already overflow the dock: the window keeps the minimum.
      {"an overfull dock never pushes the window below the minimum",
       100,
       90,
       500,
       {{40, 40}},
       32,
       {32}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ResizePlan plan = plan_resize(c.requested, c.start, 400, c.others, c.below);
    EXPECT_EQ(plan.height, c.height);
    EXPECT_THAT(plan.candidates, ElementsAreArray(c.taken));
  }
}

struct Resizing {
  WindowApp app;

  Resizing() {
    engine::PrimaryWindow window;  // the UI follows its size
    window.width = 800;
    window.height = kDockHeight;
    app.world().insert_resource(window);
    app.step();
  }
  engine::SystemCursor cursor() { return app.world().res<engine::PrimaryWindow>().cursor_icon; }
  /// A point on the window's resize strip, on its bottom border.
  Point edge(Entity w) { return {kRightX, app.top(w) + app.height(w) - 1}; }
  bool resizing() { return !app.world().query<Entity>(engine::With<ResizeIntent>{}).empty(); }
};

TEST(ResizeWindow, FollowsTheDragButNeverBelowTheMinimum) {
  Resizing r;
  WindowApp& app = r.app;
  const Entity w = app.add("Bag", 88);
  app.step();
  ASSERT_EQ(app.height(w), 100);
  const Point edge = r.edge(w);
  app.move(edge.x, edge.y);
  EXPECT_EQ(r.cursor(), engine::SystemCursor::RowResize);
  app.press();
  app.move(edge.x, edge.y + 40);
  EXPECT_EQ(app.height(w), 140);
  app.move(edge.x, edge.y - 60);
  EXPECT_EQ(app.height(w), 40);
  app.move(edge.x, edge.y - 80);  // asks for 20
  EXPECT_EQ(app.height(w), 40);
  app.release();
  EXPECT_FALSE(r.resizing());
  app.step();
  EXPECT_EQ(app.height(w), 40);
  app.move(edge.x, 300);
  EXPECT_EQ(r.cursor(), engine::SystemCursor::Default);
}

TEST(ResizeWindow, TheHandleLeavesTheCrosshairAloneWhileTargeting) {
  using player::interaction::mode::InteractionMode;
  Resizing r;
  WindowApp& app = r.app;
  const Entity w = app.add("Bag", 88);
  app.step();
  app.world().insert_resource(InteractionMode{InteractionMode::Targeting{}});
  app.world().res_mut<engine::PrimaryWindow>().edit().cursor_icon = engine::SystemCursor::Crosshair;
  const Point edge = r.edge(w);
  app.move(edge.x, edge.y);
  EXPECT_EQ(r.cursor(), engine::SystemCursor::Crosshair);
  app.move(edge.x, 300);
  EXPECT_EQ(r.cursor(), engine::SystemCursor::Crosshair);
}

TEST(ResizeWindow, AMinimisedWindowShowsNoCursorAndKeepsItsHeight) {
  Resizing r;
  WindowApp& app = r.app;
  const Entity w = app.add("Bag", 88);
  app.step();
  app.world().trigger(MinimizeUIWindow{app.identity(w).id});
  app.step(20);
  ASSERT_EQ(app.height(w), 12);
  const Point edge = r.edge(w);
  app.move(edge.x, edge.y);
  EXPECT_EQ(r.cursor(), engine::SystemCursor::Default);
  app.press();
  app.move(edge.x, edge.y + 40);
  EXPECT_FALSE(r.resizing());
  EXPECT_EQ(app.height(w), 12);
}

// Dock 400: A 100, B 150 and C, spawned directly with an automatic height
// of 90. Growing A takes from C first, then from B.
TEST(ResizeWindow, TakesRoomFromTheWindowsBelow) {
  Resizing r;
  WindowApp& app = r.app;
  const Entity a = app.add("A", 88);
  app.step();
  const Entity b = app.add("B", 138);
  const Entity c = app.spawn_direct(app.right_dock, app.right_id, 2, -1);
  app.step();
  ASSERT_EQ(app.height(c), 90);
  const Point edge = r.edge(a);
  app.move(edge.x, edge.y);
  app.press();
  app.move(edge.x, edge.y + 100);
  app.step();
  EXPECT_EQ(app.height(a), 200);
  EXPECT_EQ(app.height(b), 150);
  EXPECT_EQ(app.height_setting(c), Length::px(50));
  EXPECT_EQ(app.height(c), 50);

  app.move(edge.x, edge.y + 300);
  app.step();
  EXPECT_EQ(app.height(c), 32);
  EXPECT_EQ(app.height(b), 32);
  EXPECT_EQ(app.height(a), 336);
  app.release();
  app.step();
  EXPECT_EQ(app.height(a) + app.height(b) + app.height(c), 400);
}

}  // namespace
