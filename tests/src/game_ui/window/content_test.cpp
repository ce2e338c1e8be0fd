// Closing, minimising and restoring, content replacement and wheel
// scrolling of docked windows.
#include <chrono>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/ui/text.hpp>

#include "game_ui/window/scroll.hpp"
#include "window_app.hpp"

namespace {

using namespace window_tests;
using std::chrono::milliseconds;
using ::testing::ElementsAre;

// Closing the middle window leaves 0 and 2 in the dock, so C has to move down to Index 1. All of
// it is checked without a frame in between: the despawn and the renumbering must be finished when
// `trigger` returns.
TEST(CloseWindow, RenumbersTheDockInItsOldOrder) {
  WindowApp app;
  const Entity a = app.add("A", 50);
  const Entity b = app.add("B", 50);
  const Entity c = app.add("C", 50);
  // Looked up while B still lives, since the walk goes down B's own tree: the scroller, its one
  // inner node, then the content. It shows later that closing takes the whole subtree along, not
  // just the window's root.
  const Entity b_content = app.child(app.child(app.scroller(b), 0), 0);
  app.step();

  app.world().trigger(CloseUIWindow{app.identity(b).id});
  EXPECT_FALSE(app.world().alive(b));
  EXPECT_FALSE(app.world().alive(b_content));
  EXPECT_THAT(app.children(app.right_dock), ElementsAre(a, c));
  EXPECT_EQ(app.index(a), 0u);
  EXPECT_EQ(app.index(c), 1u);

  // An id that names no window (any more) changes nothing.
  const WindowId a_id = app.identity(a).id;
  // `a_id` is a copy because A's identity can't be read once A is gone. The first event closes A
  // and moves C from 1 to 0; the second names a dead window and must leave that 0 alone.
  app.world().trigger(CloseUIWindow{a_id});
  app.world().trigger(CloseUIWindow{a_id});
  EXPECT_THAT(app.children(app.right_dock), ElementsAre(c));
  EXPECT_EQ(app.index(c), 0u);
}

// Windows spawned directly all start at Index 0; the renumbering follows
// the window query's order (spawn order), not their order on screen.
TEST(CloseWindow, EqualIndicesAreRenumberedInQueryOrder) {
  WindowApp app;
  const Entity first = app.spawn_direct(app.right_dock, app.right_id, 0, 60);
  const Entity second = app.spawn_direct(app.right_dock, app.right_id, 0, 60);
  app.world().add_child(app.right_dock, first);  // now shown below `second`
  app.step();
  const Entity added = app.add("Bag", 50);
  // Two windows are already in the dock, so the new one gets 2, although both of them were spawned
  // with Index 0.
  ASSERT_EQ(app.index(added), 2u);

  app.world().trigger(CloseUIWindow{app.identity(added).id});
  // Renumbering writes Index but doesn't reorder the children: `second` stays on top of the dock
  // while carrying the higher number.
  EXPECT_THAT(app.children(app.right_dock), ElementsAre(second, first));
  EXPECT_EQ(app.index(first), 0u);
  EXPECT_EQ(app.index(second), 1u);
}

TEST(MinimiseWindow, ShrinksAtOnePixelPerMillisecondAndHidesTheBody) {
  // The height setting falls by the frame's length in milliseconds, unclamped: 72 - 25 = 47, then
  // 22, then -3. A frame that already starts at 12 or below ends the animation, so landing exactly
  // on 12 still costs one more frame.
  const struct {
    const char* name;
    int frame_ms;
    std::vector<float> heights;  // the height setting after each frame
  } cases[] = {
      {"10 ms frames land on 12 and end one frame later", 10, {62, 52, 42, 32, 22, 12, 12}},
      {"a frame past the target is caught by the next", 25, {47, 22, -3, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowApp app;
    const Entity window = app.add("Bag", 60);  // 72 pixels high
    const Entity body = app.child(window, 1);
    app.step();
    app.t.set_frame_length(milliseconds(c.frame_ms));
    app.world().trigger(MinimizeUIWindow{app.identity(window).id});
    for (std::size_t i = 0; i < c.heights.size(); ++i) {
      const bool last = i + 1 == c.heights.size();
      // Checked before each frame, the last one included: the body stays visible for the whole
      // shrink and is hidden only by the frame that ends it.
      EXPECT_EQ(app.world().get<Node>(body)->visibility, engine::Visibility::Inherited)
          << "frame " << i;
      app.step();
      // The setting may dip below the target (-3 in the second case) while the laid-out height,
      // checked below, must not drop under the 12 pixels of the title bar.
      EXPECT_EQ(app.height_setting(window), Length::px(c.heights[i])) << "frame " << i;
      EXPECT_EQ(app.world().has<MinimizeAnimation>(window), !last) << "frame " << i;
      EXPECT_GE(app.height(window), 12) << "frame " << i;
    }
    EXPECT_EQ(app.height(window), 12);
    EXPECT_EQ(app.world().get<Node>(body)->visibility, engine::Visibility::Hidden);
    // The full height is kept in this component, because the height setting itself has been
    // overwritten with 12 and restoring needs the 72 back.
    EXPECT_EQ(app.world().get<UIWindowMinimized>(window)->height, 72);

    // Restoring shows the body at once and the height at the next frame.
    app.world().trigger(MinimizeUIWindow{app.identity(window).id});
    EXPECT_EQ(app.world().get<Node>(body)->visibility, engine::Visibility::Inherited);
    app.step();
    EXPECT_EQ(app.height_setting(window), Length::px(72));
    EXPECT_EQ(app.height(window), 72);
    EXPECT_FALSE(app.world().has<UIWindowMinimized>(window));
    EXPECT_FALSE(app.world().has<MinimizeAnimation>(window));
  }
}

TEST(MinimiseWindow, ASecondToggleWhileShrinkingRestoresAtOnce) {
  WindowApp app;
  const Entity window = app.add("Bag", 60);
  app.step();
  app.world().trigger(MinimizeUIWindow{app.identity(window).id});
  app.step(2);
  // Guards the test's premise: if the window had not begun to shrink, finding 72 after the second
  // toggle would prove nothing.
  ASSERT_LT(app.world().get<Node>(window)->style.height.value, 72);
  app.world().trigger(MinimizeUIWindow{app.identity(window).id});
  app.step();
  EXPECT_EQ(app.height_setting(window), Length::px(72));
  EXPECT_FALSE(app.world().has<UIWindowMinimized>(window));
  // A window normally can't be laid out below 32 pixels, yet a minimised one is 12 high. The
  // minimum therefore has to come back along with the height.
  EXPECT_EQ(app.world().get<Node>(window)->style.min_height, Length::px(32));
}

TEST(ReplaceContent, SwapsTitleButtonsAndContentInPlace) {
  WindowApp app;
  const Entity other = app.add("Other", 40);
  app.step();
  // An additional title-bar button, so that the replacement has an old button to remove as well as
  // old content.
  const Entity extra = app.world().spawn(Node{});
  const Entity old_content = app.world().spawn(Node{});
  app.world().trigger(AddUIWindow{"Bag", {extra}, old_content, 60});
  const Entity window = app.window_of(old_content);
  app.step();
  app.world().trigger(MinimizeUIWindow{app.identity(window).id});
  // Enough frames for the 60 pixels from 72 down to 12 and the closing frame that hides the body,
  // which the assertion below relies on.
  app.step(10);
  ASSERT_EQ(app.world().get<Node>(app.child(window, 1))->visibility, engine::Visibility::Hidden);

  const Entity content = app.world().spawn(Node{});
  app.world().trigger(ReplaceUIWindowContent{"Chest", {}, content, app.identity(window).id});
  app.step();
  EXPECT_FALSE(app.world().alive(old_content));
  EXPECT_FALSE(app.world().alive(extra));
  EXPECT_THAT(app.children(app.child(app.scroller(window), 0)), ElementsAre(content));
  EXPECT_EQ(app.world().get<UiWindowRef>(content)->window, app.identity(window).id);
  const auto bar = app.children(app.title_bar(window));
  // Title, minimise and close: the new button list is empty, so the bar has one entry fewer than
  // it had with `extra`.
  ASSERT_EQ(bar.size(), 3u);
  EXPECT_EQ(app.world().get<engine::ui::UiText>(bar[0])->text, "Chest");
  // Place, size and the minimised state stay.
  EXPECT_THAT(app.children(app.right_dock), ElementsAre(other, window));
  EXPECT_EQ(app.index(window), 1u);
  EXPECT_TRUE(app.world().has<UIWindowMinimized>(window));
  EXPECT_EQ(app.world().get<Node>(app.child(window, 1))->visibility, engine::Visibility::Hidden);

  // The new close button closes this window.
  const WindowId gone = app.identity(window).id;
  const Point close = app.centre(bar[2]);
  app.press_release_at(close.x, close.y);
  EXPECT_FALSE(app.world().alive(window));
  EXPECT_TRUE(app.world().alive(other));

  // An id that names no window leaves the content alone.
  const Entity stray = app.world().spawn(Node{});
  app.world().trigger(ReplaceUIWindowContent{"Gone", {}, stray, gone});
  EXPECT_FALSE(app.world().has<UiWindowRef>(stray));
  EXPECT_FALSE(app.world().has<engine::ChildOf>(stray));
}

TEST(ScrollOffset, StaysBetweenTheStartAndTheEnd) {
  // The sum of `current` and `dy` is held between 0 and `max`: 150 + 21 = 171 becomes 158, and 10
  // - 21 = -11 becomes 0. `max` is content height less visible height, so it is negative when the
  // content fits. The start must win then: 21 limited to -30 still has to give 0.
  const struct {
    const char* name;
    float current, dy, max, want;
  } cases[] = {
      {"one line down", 0, 21, 158, 21},
      {"up at the start stays there", 0, -21, 158, 0},
      {"past the start stops at it", 10, -21, 158, 0},
      {"past the end stops at it", 150, 21, 158, 158},
      {"content that fits stays at the start", 0, 21, -30, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scrolled_offset(c.current, c.dy, c.max), c.want);
  }
}

TEST(ScrollWindow, TheWheelScrollsTheContentUnderThePointer) {
  WindowApp app;
  Node tall;
  tall.style.height = Length::px(200);
  const Entity content = app.world().spawn(tall);
  app.world().trigger(AddUIWindow{"List", {}, content, 50});
  const Entity window = app.window_of(content);
  Node small;
  small.style.height = Length::px(20);
  const Entity short_content = app.world().spawn(small);
  app.world().trigger(AddUIWindow{"Short", {}, short_content, 50});
  const Entity short_window = app.window_of(short_content);
  app.step();
  const Entity scroller = app.scroller(window);
  // 62 high: 4 border, 12 title, 2 padding, 2 view border: 42 visible.
  ASSERT_EQ(app.height(scroller), 42);
  auto offset = [&](Entity s) { return app.world().get<Node>(s)->scroll_position.y; };
  // Wheel y is positive upwards while the scroll position grows downwards, so the sign flips: -1
  // line adds 21 pixels. Pixel units count one to one.
  auto wheel = [&](engine::MouseScrollUnit unit, float y) {
    app.send(engine::MouseWheel{unit, 0, y});
    app.step();
  };
  using engine::MouseScrollUnit;

  app.move(kRightX, 400 - 1);  // below the windows
  wheel(MouseScrollUnit::Line, -1);
  EXPECT_EQ(offset(scroller), 0);

  const Point inside = app.centre(content);
  // The content's centre lies about 100 pixels down, outside the 42 visible ones and over the
  // second window. Capping y at 40 keeps the pointer on the first window.
  app.move(inside.x, std::min(inside.y, 40.0f));
  wheel(MouseScrollUnit::Line, -1);
  EXPECT_EQ(offset(scroller), 21);
  // 21 - 2 * 21 = -21, which stops at the start.
  wheel(MouseScrollUnit::Line, 2);
  EXPECT_EQ(offset(scroller), 0);
  wheel(MouseScrollUnit::Pixel, -5);
  EXPECT_EQ(offset(scroller), 5);
  // 5 + 10 * 21 = 215, which stops at the end, 200 - 42 = 158.
  wheel(MouseScrollUnit::Line, -10);
  EXPECT_EQ(offset(scroller), 200 - 42);

  // 20 pixels of content in a view of 42 leave nothing to scroll. The first window must also keep
  // its 158, as the wheel acts only on what is under the pointer.
  const Point other = app.centre(app.scroller(short_window));
  app.move(other.x, other.y);
  wheel(MouseScrollUnit::Line, -1);
  EXPECT_EQ(offset(app.scroller(short_window)), 0);
  EXPECT_EQ(offset(scroller), 200 - 42);
}

}  // namespace
