// Dragging windows by the title bar with real pointer input: the slot rule,
// the preview order inside the start dock, commit, rollback, the move into
// the other dock with its outline, and the slide into place.
#include <chrono>
#include <cmath>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/ui/look.hpp>

#include "game_ui/window/drag.hpp"
#include "window_app.hpp"

namespace {

using namespace window_tests;
using ::testing::ElementsAre;

TEST(PreviewSlot, UpwardsPastTheMiddleDownwardsPastTheBottom) {
  // The windows span 0 to 60, 60 to 140 and 140 to 240. A slot above the current one is taken
  // while y is above that window's middle (29 < 30), the current slot and those below it while y
  // is above their bottom (139 < 140). The first match wins and the last slot is the fallback. A
  // NaN fails every comparison and so ends at 2.
  const std::vector<float> heights{60, 80, 100};
  const struct {
    const char* name;
    std::size_t current;
    float y;
    std::size_t want;
  } cases[] = {
      {"middle window: above the first window's middle", 1, 29, 0},
      {"middle window: at the first window's middle", 1, 30, 1},
      {"middle window: just above its own bottom", 1, 139, 1},
      {"middle window: at its own bottom", 1, 140, 2},
      {"below the dock gives the last slot", 1, 500, 2},
      {"above the dock gives the first slot", 1, -10, 0},
      {"top window: just above its bottom", 0, 59, 0},
      {"top window: at its bottom", 0, 60, 1},
      {"top window: at the second's bottom", 0, 140, 2},
      {"a NaN takes no slot", 0, std::nanf(""), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(preview_slot(c.y, heights, c.current), c.want);
  }
}

// Three 100-pixel windows A, B, C in the right dock (tops 0, 100, 200).
struct ThreeWindows {
  WindowApp app;
  Entity a, b, c;

  ThreeWindows() {
    // 88 pixels of content height and the 12-pixel title bar make 100. A frame runs after each
    // addition because the choice of a dock depends on the room left in it, which comes from the
    // laid-out heights.
    app.step();
    a = app.add("A", 88);
    app.step();
    b = app.add("B", 88);
    app.step();
    c = app.add("C", 88);
    app.step();
  }
  // 7 pixels down is inside the title bar. The position is read afresh on each call, as windows
  // change place during a test.
  Point title(Entity w) { return {kRightX, app.top(w) + 7}; }
  // Valid only during a drag: the component is removed from all windows at the end of it, and this
  // dereferences it unchecked.
  std::size_t preview(Entity w) { return app.world().get<PreviewIndex>(w)->value; }
  bool dragging() { return !app.world().query<Entity>(engine::With<DraggingIntent>{}).empty(); }
  std::vector<Entity> placeholders() {
    return app.world().query<Entity>(engine::With<UIWindowPreview>{}).entities();
  }
};

TEST(DragWindow, ToTheTopOfItsDockWithThePreviewShownOnTheWay) {
  ThreeWindows s;
  WindowApp& app = s.app;
  ASSERT_EQ(app.top(s.c), 200);
  const Point grab = s.title(s.c);
  // Leaves the button held, so everything up to `release` sees a drag in progress.
  app.drag_to(grab, {kRightX, 20});

  ASSERT_TRUE(s.dragging());
  EXPECT_EQ(app.world().get<engine::ui::GlobalZIndex>(s.c)->value, 20);
  EXPECT_EQ(s.preview(s.c), 0u);
  EXPECT_EQ(s.preview(s.a), 1u);
  EXPECT_EQ(s.preview(s.b), 2u);
  ASSERT_EQ(s.placeholders().size(), 1u);
  const Entity placeholder = s.placeholders()[0];
  // The preview reorders the dock's real children. The dragged window is out of the flow, so the
  // placeholder behind it takes up its 100 pixels and pushes A down to 100.
  EXPECT_THAT(app.children(app.right_dock), ElementsAre(s.c, placeholder, s.a, s.b));
  EXPECT_EQ(app.top(placeholder), 0);
  EXPECT_EQ(app.height(placeholder), 100);
  EXPECT_EQ(app.top(s.a), 100);

  // The window keeps its grab offset from the pointer: the pointer went
  // from the title (7 below the top) to y 20, so its top is at 13 (+1 for
  // the pixel that started the drag).
  app.step();
  // The press was at 207 and the drag began one pixel on, at 208, so the offset held is 208 - 200
  // = 8. The pointer's x equals that of the grab, which leaves the window at 600 - 2.
  EXPECT_EQ(app.top(s.c), 20 - 8);
  EXPECT_EQ(app.computed(s.c).position.x, 598);
  // Outside the application window it stays where it was.
  app.send(engine::CursorLeft{});
  app.step(2);
  EXPECT_EQ(app.top(s.c), 12);

  // Out of the dock and back without another slot change: nothing shifts.
  app.move(400, 20);
  app.move(kRightX, 20);
  EXPECT_EQ(s.preview(s.c), 0u);
  EXPECT_EQ(s.preview(s.a), 1u);
  EXPECT_EQ(s.preview(s.b), 2u);

  app.release();
  EXPECT_FALSE(s.dragging());
  EXPECT_EQ(app.index(s.c), 0u);
  EXPECT_EQ(app.index(s.a), 1u);
  EXPECT_EQ(app.index(s.b), 2u);
  EXPECT_THAT(app.children(app.right_dock), ElementsAre(s.c, s.a, s.b));
  EXPECT_TRUE(s.placeholders().empty());
  // The commit copies the preview into Index and must clear it from the windows that were only
  // shifted too, not just from the dragged one.
  EXPECT_TRUE(app.world().query<Entity>(engine::With<PreviewIndex>{}).empty());
  EXPECT_FALSE(app.world().has<engine::ui::GlobalZIndex>(s.c));
  EXPECT_EQ(app.world().get<Node>(s.c)->style.position_type, engine::ui::PositionType::Relative);
  EXPECT_TRUE(app.world().has<SnapToPlace>(s.c));

  // It slides from where it was let go into its slot.
  app.step(30);
  // Let go at 12 with its slot at 0, it has 12 pixels to slide, which takes far fewer than 30
  // frames.
  EXPECT_FALSE(app.world().has<SnapToPlace>(s.c));
  EXPECT_EQ(app.top(s.c), 0);
  EXPECT_EQ(app.top(s.a), 100);
}

TEST(DragWindow, ReleasedOverNoDockRollsBack) {
  ThreeWindows s;
  WindowApp& app = s.app;
  app.drag_to(s.title(s.c), {kRightX, 20});
  // The preview must have changed first, or there would be nothing to roll back.
  ASSERT_EQ(s.preview(s.c), 0u);
  app.move(400, 20);
  EXPECT_FALSE(app.world().get<DraggingIntent>(s.c)->current_dock.has_value());
  app.release();
  // Index was never touched by the preview, but the child order was, so the rollback has to
  // restore that order.
  EXPECT_THAT(app.children(app.right_dock), ElementsAre(s.a, s.b, s.c));
  EXPECT_EQ(app.index(s.a), 0u);
  EXPECT_EQ(app.index(s.b), 1u);
  EXPECT_EQ(app.index(s.c), 2u);
  EXPECT_TRUE(s.placeholders().empty());
  app.step(30);
  EXPECT_EQ(app.top(s.c), 200);
}

TEST(DragWindow, IntoTheOtherDockAtItsBottom) {
  // Once with three windows in the left dock and once with it empty, where the new window has no
  // neighbour to be placed after.
  for (std::size_t waiting : {3u, 0u}) {
    SCOPED_TRACE(waiting);
    ThreeWindows s;
    WindowApp& app = s.app;
    std::vector<Entity> left;
    for (std::size_t i = 0; i < waiting; ++i)
      left.push_back(app.spawn_direct(app.left_dock, app.left_id, i, 60));
    app.step();

    // y 300 is below the three waiting windows, which end at 3 * 60 = 180.
    app.drag_to(s.title(s.b), {kLeftX, 300});
    EXPECT_EQ(app.world().res<CurrentDockHover>().dock, app.left_id);
    EXPECT_TRUE(app.world().has<engine::ui::Outline>(app.left_dock));
    EXPECT_EQ(*app.world().get<engine::ui::Outline>(app.left_dock),
              (engine::ui::Outline{3, 3, engine::ui::Color::white()}));
    // Back over the start dock: no outline anywhere; then over the other again.
    app.move(kRightX, 300);
    EXPECT_FALSE(app.world().has<engine::ui::Outline>(app.left_dock));
    EXPECT_FALSE(app.world().has<engine::ui::Outline>(app.right_dock));
    // The pointer has to be over the left dock again at the release, since the dock under it then
    // decides where the window goes.
    app.move(kLeftX, 300);
    app.release();

    EXPECT_EQ(app.world().parent(s.b), app.left_dock);
    EXPECT_EQ(app.children(app.left_dock).back(), s.b);
    // The parent and the dock id stored in the window both name its dock, so a move must change
    // them together.
    EXPECT_EQ(app.identity(s.b).dock_id, app.left_id);
    EXPECT_EQ(app.index(s.b), waiting);
    EXPECT_THAT(app.children(app.right_dock), ElementsAre(s.a, s.c));
    EXPECT_EQ(app.index(s.a), 0u);
    EXPECT_EQ(app.index(s.c), 1u);
    EXPECT_TRUE(app.world().query<Entity>(engine::With<PreviewIndex>{}).empty());
    EXPECT_TRUE(app.world().query<Entity>(engine::With<engine::ui::Outline>{}).empty());
    EXPECT_TRUE(s.placeholders().empty());
    app.step(30);
    // Below the windows already there: 180 with three of them, 0 with none.
    EXPECT_EQ(app.top(s.b), waiting * 60.0f);
    EXPECT_EQ(app.computed(s.b).position.x, -2);
    EXPECT_EQ(app.top(s.c), 100) << "the start dock closed the gap";
  }
}

TEST(SnapToPlace, DecaysTheOffsetAndEndsWithinHalfAPixel) {
  using engine::ui::VisualOffset;
  // Each frame keeps about 0.273 of the offset. Whether to end is decided before the decay: 0.555
  // is more than half a pixel, so that frame still writes 0.151, and only the next one writes 0.
  const struct {
    const char* name;
    VisualOffset start;
    std::vector<float> xs;  // x after each frame, 0 when it ended
  } cases[] = {
      {"100 pixels at 60 frames a second",
       {Length::px(100), Length::px(0)},
       {27.29f, 7.45f, 2.03f, 0.555f, 0.151f, 0}},
      {"half a pixel on each axis ends at once", {Length::px(0.5f), Length::px(-0.5f)}, {0}},
      {"an offset that is no pixel length counts as 0", {Length::percent(50), Length::px(0)}, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowApp app;
    const Entity w = app.spawn_direct(app.right_dock, app.right_id, 0, 60);
    // Inserted by hand, so the slide runs without a drag before it and starts from an exact
    // offset.
    app.world().insert(w, c.start, SnapToPlace{});
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      app.step();
      const VisualOffset& now = *app.world().get<VisualOffset>(w);
      // The percent case must have been turned into pixels by the first frame; otherwise comparing
      // the bare value would mean nothing.
      ASSERT_EQ(now.x.kind, Length::Kind::Px);
      EXPECT_NEAR(now.x.value, c.xs[i], 0.01f) << "frame " << i;
      // The marker goes in the same frame that writes the final 0, not one later.
      EXPECT_EQ(app.world().has<SnapToPlace>(w), i + 1 < c.xs.size()) << "frame " << i;
    }
    EXPECT_EQ(*app.world().get<VisualOffset>(w), (VisualOffset{Length::px(0), Length::px(0)}));
  }
}

}  // namespace
