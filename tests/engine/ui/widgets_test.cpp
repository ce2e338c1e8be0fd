// The slider and the scrollbar: values asked for by presses and drags, and
// the scrollbar's thumb following and moving its target.
#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/ui/scrollbar.hpp>
#include <engine/ui/slider.hpp>

#include "engine/ui/ui_app_fixture.hpp"

namespace {

using namespace ui_fixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SliderValue, ClampsStepsAndRounds) {
  const struct {
    const char* name;
    Slider slider;
    float raw;
    float want;
  } cases[] = {
      {"whole steps round to the nearest",
       {.min = 1, .max = 20, .step = 1, .precision = 0},
       10.4f,
       10},
      {"whole steps round up past the half",
       {.min = 1, .max = 20, .step = 1, .precision = 0},
       10.6f,
       11},
      {"below the range", {.min = 1, .max = 20, .step = 1}, -5, 1},
      {"above the range", {.min = 1, .max = 20, .step = 1}, 25, 20},
      {"NaN gives the start", {.min = 1, .max = 20}, std::nanf(""), 1},
      {"steps count from the start of the range", {.min = 1, .max = 2, .step = 0.25f}, 1.3f, 1.25f},
      {"precision keeps two decimals", {.min = 0, .max = 1, .precision = 2}, 0.456f, 0.46f},
      {"no step, no precision: as given", {.min = 0, .max = 1}, 0.123f, 0.123f},
      {"a reversed range is the same range", {.min = 10, .max = 0}, 12, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(slider_value(c.slider, c.raw), c.want);
  }
}

// A 110 x 10 track at the top left with a 10 px thumb: 100 px of travel.
// The owner stores every value asked for and places the thumb.
struct SliderScene {
  UiApp app;
  Entity slider, thumb;
  std::vector<float> asked;

  explicit SliderScene(Slider s) {
    slider = app.node({}, S().size(110, 10), s);
    thumb = app.node(slider, S().size(10, 10).abs(0, 0), SliderThumb{});
    app.world().observe<SliderValueChange>(
        slider, [this](World& w, engine::On<SliderValueChange>& on) {
          asked.push_back(on->value);
          const Slider& stored = *w.get<Slider>(on->source);
          w.get_mut<Slider>(on->source).edit().value = on->value;
          const float fraction = (on->value - stored.min) / (stored.max - stored.min);
          w.get_mut<Node>(thumb).edit().style.left = px(fraction * 100);
        });
    place_thumb();
    app.step();
  }
  void place_thumb() {
    const Slider& s = *app.world().get<Slider>(slider);
    app.world().get_mut<Node>(thumb).edit().style.left =
        px((s.value - s.min) / (s.max - s.min) * 100);
  }
  void press(float x) {
    app.move(x, 5);
    app.down();
    app.step();
  }
  void drag_to(float x) {
    app.move(x, 5);
    app.step();
  }
  void release() {
    app.up();
    app.step();
  }
};

TEST(SliderWidget, TrackPressSnapsToThePointer) {
  SliderScene s(Slider{.value = 0, .min = 0, .max = 100, .step = 1});
  s.press(55);  // (55 - 5) / 100 of the way
  s.release();
  s.press(55);  // now on the thumb: no jump
  s.release();
  s.press(0);  // before the first thumb centre: the start
  s.release();
  EXPECT_THAT(s.asked, ElementsAre(50, 0));
  EXPECT_EQ(s.app.world().get<Slider>(s.slider)->value, 0);
}

TEST(SliderWidget, PressOnTheThumbOrWithIgnoreDoesNotJump) {
  SliderScene on_thumb(Slider{.value = 50, .min = 0, .max = 100});
  on_thumb.press(52);  // the thumb spans 50..60
  on_thumb.release();
  EXPECT_THAT(on_thumb.asked, IsEmpty());

  SliderScene ignoring(Slider{.value = 0, .min = 0, .max = 100, .track_click = TrackClick::Ignore});
  ignoring.press(80);
  ignoring.release();
  EXPECT_THAT(ignoring.asked, IsEmpty());
}

TEST(SliderWidget, DraggingAsksForValuesFromTheDragStart) {
  SliderScene s(Slider{.value = 50, .min = 0, .max = 100, .step = 1});
  s.press(55);
  s.drag_to(75);
  s.drag_to(85);
  s.drag_to(500);  // far past the end: the end
  s.release();
  s.drag_to(10);  // the drag is over
  EXPECT_THAT(s.asked, ElementsAre(70, 80, 100));

  SliderScene fine(
      Slider{.value = 0, .min = 0, .max = 1, .precision = 1, .track_click = TrackClick::Ignore});
  fine.press(5);
  fine.drag_to(38);  // 33 px: 0.33, kept to one decimal
  fine.release();
  EXPECT_THAT(fine.asked, ElementsAre(0.3f));
}

// A 100 x 50 view scrolling five 20 px rows (50 px of range), its 10 x 50
// scrollbar to the right.
struct ScrollScene {
  UiApp app;
  Entity view, bar, thumb;

  explicit ScrollScene(int rows, float min_thumb = 8) {
    view = app.node({}, S().size(100, 50).column().scroll_y());
    for (int i = 0; i < rows; ++i) app.node(view, S().size(100, 20).shrink(0));
    bar = app.node({}, S().size(10, 50).abs(100, 0), Scrollbar{view, min_thumb});
    thumb = app.node(bar, S().w(pct(100)).abs(0, 0), ScrollbarThumb{});
    app.step();
    app.step();  // the thumb follows the first layout
  }
  void scroll_to(float y) {
    app.world().get_mut<Node>(view).edit().scroll_position.y = y;
    app.step();
  }
  Rect thumb_rect() { return app.computed(thumb).rect(); }
};

TEST(ScrollbarWidget, ThumbShowsTheVisiblePart) {
  const struct {
    const char* name;
    int rows;
    float min_thumb;
    float scroll;
    Rect thumb;
  } cases[] = {
      {"at the top: half the content is shown", 5, 8, 0, {{100, 0}, {110, 25}}},
      {"half way down", 5, 8, 25, {{100, 12.5f}, {110, 37.5f}}},
      {"a huge position shows the end", 5, 8, 3.4028235e38f, {{100, 25}, {110, 50}}},
      {"a negative position shows the top", 5, 8, -10, {{100, 0}, {110, 25}}},
      {"content that fits: the whole track", 2, 8, 30, {{100, 0}, {110, 50}}},
      {"long content: never shorter than the minimum", 200, 8, 0, {{100, 0}, {110, 8}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollScene s(c.rows, c.min_thumb);
    s.scroll_to(c.scroll);
    const Rect r = s.thumb_rect();
    EXPECT_NEAR(r.min.y, c.thumb.min.y, 0.5f);
    EXPECT_NEAR(r.max.y, c.thumb.max.y, 0.5f);
    EXPECT_EQ(r.min.x, c.thumb.min.x);
    EXPECT_EQ(r.max.x, c.thumb.max.x);
  }
}

TEST(ScrollbarWidget, DraggingTheThumbScrollsTheTarget) {
  ScrollScene s(5);
  s.app.move(105, 5);
  s.app.down();
  s.app.step();
  s.app.move(105, 15);  // 10 px of the 25 px the thumb can travel: 20 of 50
  s.app.step();
  EXPECT_FLOAT_EQ(s.app.world().get<Node>(s.view)->scroll_position.y, 20);
  s.app.move(105, 400);
  s.app.step();
  EXPECT_FLOAT_EQ(s.app.world().get<Node>(s.view)->scroll_position.y, 50);
  s.app.up();
  s.app.step();
  EXPECT_EQ(s.app.computed(s.view).scroll_offset.y, 50);

  // A press on the track, not the thumb, scrolls nothing.
  s.scroll_to(0);
  s.app.step();
  s.app.move(105, 45);
  s.app.down();
  s.app.step();
  s.app.move(105, 30);
  s.app.step();
  EXPECT_EQ(s.app.world().get<Node>(s.view)->scroll_position.y, 0);
}

}  // namespace
