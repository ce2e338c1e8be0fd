// A text field keeps the size its style gives it whatever it holds: its box
// and its neighbours stay put as text grows, the text scrolls so that the
// caret stays inside the field, and everything the field draws is cut to it.
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ui/draw_list.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/text_input.hpp>

#include "engine/ui/ui_app_fixture.hpp"

namespace {

using namespace ui_fixture;
using engine::KeyCode;
using Kind = TextInputAction::Kind;

// A window-wide row as the in-game screen has it: a column that grows, with
// a bar holding a field as wide as the column, and a fixed panel beside it.
struct Screen {
  UiApp app;
  Entity column, field, panel;

  explicit Screen(TextInput input = {}) {
    input.blink_interval = 0;  // the caret always shows
    const Entity row = app.node({}, S().size(800, 600));
    column = app.node(row, S().grow(1).column());
    const Entity bar = app.node(column, S().w(pct(100)).h(px(24)).border(1).padding(3));
    field = app.node(bar, S().w(pct(100)).h(pct(100)), std::move(input));
    panel = app.node(row, S().size(200, 600));
    app.world().res_mut<InputFocus>().bypass().set(field);
    app.step();
  }
  Rect rect(Entity e) { return app.world().get<ComputedNode>(e)->rect(); }
  Rect content() { return app.world().get<ComputedNode>(field)->content_rect(); }
  float scroll() { return app.world().get<TextInputScroll>(field)->x; }
  void act(Kind kind) {
    app.world().get_mut<TextInputActions>(field).edit().push(TextInputAction::of(kind));
    app.step();
  }
  // The caret: the last plain box the field draws while focused.
  Rect caret() {
    const UiBox* last = nullptr;
    for (const UiDrawItem& item : app.world().res<UiDrawList>().items)
      if (item.entity == field)
        if (const auto* box = std::get_if<UiBox>(&item.primitive)) last = box;
    return last ? last->rect : Rect{};
  }
};

bool inside(const Rect& r, const Rect& box) {
  return r.min.x >= box.min.x && r.max.x <= box.max.x && r.min.y >= box.min.y &&
         r.max.y <= box.max.y;
}

TEST(TextInputScrolling, TheFieldAndItsNeighboursKeepTheirBoxesAsTextGrows) {
  struct Case {
    const char* name;
    bool masked;
  };
  for (const Case c : {Case{"plain", false}, Case{"masked", true}}) {
    SCOPED_TRACE(c.name);
    Screen s(TextInput{.masked = c.masked});
    const Rect field = s.rect(s.field);
    const Rect column = s.rect(s.column);
    const Rect panel = s.rect(s.panel);
    EXPECT_EQ(field.width(), 600 - 2 * 4);
    // 200 characters of 8 px: three times the field's width.
    for (int i = 0; i < 20; ++i) {
      s.app.type("0123456789");
      s.app.step();
      EXPECT_EQ(s.rect(s.field), field);
      EXPECT_EQ(s.rect(s.column), column);
      EXPECT_EQ(s.rect(s.panel), panel);
      EXPECT_TRUE(inside(s.caret(), s.content())) << "after " << (i + 1) * 10 << " characters";
    }
  }
}

TEST(TextInputScrolling, TheCaretStaysInViewWhereverItMoves) {
  Screen s;
  const Rect content = s.content();
  s.app.type(std::string(200, 'w'));
  s.app.step();
  // At the end the caret stands at the field's right edge.
  EXPECT_EQ(s.caret().max.x, content.max.x);
  EXPECT_EQ(s.scroll(), 200 * 8 + 1 - content.width());

  s.act(Kind::Home);
  EXPECT_EQ(s.scroll(), 0);
  EXPECT_EQ(s.caret().min.x, content.min.x);

  // Moving right inside the view does not scroll; past its edge it scrolls
  // just enough.
  s.act(Kind::Right);
  EXPECT_EQ(s.scroll(), 0);
  for (int i = 0; i < 100; ++i)
    s.app.world().get_mut<TextInputActions>(s.field).edit().push(TextInputAction::of(Kind::Right));
  s.app.step();
  EXPECT_EQ(s.scroll(), 101 * 8 + 1 - content.width());
  EXPECT_TRUE(inside(s.caret(), content));

  // Deleting at the end pulls the text back: no empty room after it while
  // it overflows, and none at all once it fits.
  s.act(Kind::End);
  for (int i = 0; i < 50; ++i) s.app.key(KeyCode::Backspace);
  s.app.step();
  EXPECT_EQ(s.scroll(), 150 * 8 + 1 - content.width());
  EXPECT_EQ(s.caret().max.x, content.max.x);
  s.act(Kind::SelectAll);
  s.act(Kind::Delete);
  EXPECT_EQ(s.scroll(), 0);
}

TEST(TextInputScrolling, TextSelectionAndCaretAreCutToTheField) {
  Screen s;
  s.app.type(std::string(200, 'w'));
  s.app.step();
  s.act(Kind::SelectAll);
  const Rect pad = s.app.world().get<ComputedNode>(s.field)->padding_rect();
  int items = 0;
  for (const UiDrawItem& item : s.app.world().res<UiDrawList>().items) {
    if (item.entity != s.field) continue;
    ++items;
    ASSERT_TRUE(item.clip.has_value());
    EXPECT_TRUE(inside(*item.clip, pad));
    if (const auto* run = std::get_if<UiGlyphRun>(&item.primitive)) {
      // The run starts left of the field by the scroll.
      EXPECT_EQ(run->origin.x, s.content().min.x - s.scroll());
    }
  }
  EXPECT_EQ(items, 3);  // selection, text, caret
}

}  // namespace
