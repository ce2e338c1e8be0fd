// Absolute positioning, scrolling, clipping, the scale factor and rounding.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/layout_fixture.hpp"

namespace {

using namespace layout_fixture;
using OA = OverflowAxis;

// Serves both as a stored scroll position and as the open side of a clip rectangle.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The size includes border and padding, so the padding box runs from 2 to 198 and is 196 wide.
// Absolute offsets count from there, and the 10 px padding must not show up in the results.
St framed() { return St().size(200, 200).border(Edges::all(px(2))).padding(Edges::all(px(10))); }

// In the framed cases left -10.5 gives 2 - 10.5 = -8.5, which rounds up to -8. Right 10 gives 198
// - 10 - 50 = 138. Left 10 and right 30 leave 196 - 40 = 156 for the width, and 50 % is 2 + 98 =
// 100. The root case measures from the 800 x 600 viewport: 800 - 10 - 100 = 690 and 600 - 20 - 50
// = 530.
TEST(AbsoluteLayout, OffsetsFromThePaddingBox) {
  run({
      {"negative fractional offsets round to whole pixels",
       T(framed(), {T(St().absolute().size(50, 50).left(px(-10.5f)).top(px(-3.25f)))}),
       {{1, {-8, -1, 50, 50}}}},
      {"right and bottom offsets",
       T(framed(), {T(St().absolute().size(50, 50).right(px(10)).bottom(px(20)))}),
       {{1, {138, 128, 50, 50}}}},
      {"left and right together give the width",
       T(framed(), {T(St().absolute().h(20).left(px(10)).right(px(30)).top(px(0)))}),
       {{1, {12, 2, 156, 20}}}},
      {"left wins over right",
       T(framed(), {T(St().absolute().size(20, 20).left(px(10)).right(px(10)).top(px(0)))}),
       {{1, {12, 2, 20, 20}}}},
      {"percent offsets of the padding box",
       T(framed(), {T(St().absolute().size(10, 10).left(pct(50)).top(pct(25)))}),
       {{1, {100, 51, 10, 10}}}},
      {"an absolute child leaves the flow",
       T(St().size(300, 50), {T(St().w(50)), T(St().absolute().size(100, 10)), T(St().w(50))}),
       {{2, {0, 0, 100, 10}}, {3, {50, 0, 50, 50}}}},
      {"without offsets it sits where a lone item would",
       T(St().size(200, 100).justify(JustifyContent::Center).align(AlignItems::Center),
         {T(St().absolute().size(50, 20))}),
       {{1, {75, 40, 50, 20}}}},
      {"an auto-sized absolute node fits its text",
       T(St().size(200, 100), {text(St().absolute().left(px(5)).top(px(5)), "abc")}),
       {{1, {5, 5, 30, 20}}}},
      {"a root is placed by its offsets in the viewport",
       T(St().size(100, 50).right(px(10)).bottom(px(20))),
       {{0, {690, 530, 100, 50}}}},
  });
}

// A row that keeps its 20 px height in an overflowing column.
St row20() { return St().h(20).shrink(0); }

// A vertically scrolling panel: padding 4 above and below, three 20 px rows,
// so its content is 68 px high in a 50 px box: 18 px of scroll range.
LayoutTree scroll_panel() {
  // The panel is node 0 and the rows are nodes 1 to 3; the tests below rely on these ids.
  return build(T(St().column()
                     .size(100, 50)
                     .padding(Edges::axes(px(0), px(4)))
                     .overflow(OA::Visible, OA::Scroll),
                 {T(row20()), T(row20()), T(row20())}));
}

TEST(ScrollLayout, StoredPositionIsClampedToTheContent) {
  constexpr float kHuge = std::numeric_limits<float>::max();
  const struct {
    const char* name;
    // In logical pixels, as handed to set_scroll_position.
    float stored;
    float scale;
    // In physical pixels, after scaling and clamping to 0 .. 18 x scale.
    float offset;
    // The top padding less the offset, both scaled: at scale 2 a stored 5 gives 4 x 2 - 5 x 2 =
    // -2.
    float first_row_y;
  } cases[] = {
      {"zero shows the top", 0, 1, 0, 4},
      {"a position within the range", 5, 1, 5, -1},
      {"the largest float shows the end", kHuge, 1, 18, -14},
      {"the largest float at scale 2 still shows the end", kHuge, 2, 36, -28},
      {"infinity shows the end", kInf, 1, 18, -14},
      {"a negative position shows the top", -50, 1, 0, 4},
      {"NaN shows the top", std::nanf(""), 1, 0, 4},
      {"scale applies to the stored logical position", 5, 2, 10, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree for each case, so no stored position carries over.
    LayoutTree tree = scroll_panel();
    ASSERT_TRUE(tree.set_scroll_position(0, {0, c.stored}));
    FixedWidthMeasurer measurer(10, 20);
    ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, c.scale, measurer}));
    const NodeLayout& panel = *tree.layout(0);
    // Padding counts as content: 4 + 3 x 20 + 4 = 68.
    EXPECT_EQ(panel.content_size, (Size{100 * c.scale, 68 * c.scale}));
    EXPECT_EQ(panel.scroll_offset, (Point{0, c.offset}));
    EXPECT_EQ(tree.layout(1)->absolute_position.y, c.first_row_y);
    // The panel is a root at the origin, so the relative and absolute positions agree.
    EXPECT_EQ(tree.layout(1)->position.y, c.first_row_y);
  }
}

TEST(ScrollLayout, StoredPositionIsKeptSoTheEndFollowsNewContent) {
  LayoutTree tree = scroll_panel();
  FixedWidthMeasurer measurer(10, 20);
  ASSERT_TRUE(tree.set_scroll_position(0, {0, std::numeric_limits<float>::max()}));
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  EXPECT_EQ(tree.layout(0)->scroll_offset.y, 18);

  // The new row is node 4. The position is not set again: layout clamps only the offset it reports
  // and leaves the stored value at the largest float.
  ASSERT_TRUE(tree.append_child(0, tree.create(row20().s)));
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  // The content is now 88 high, so the range is 88 - 50 = 38.
  EXPECT_EQ(tree.layout(0)->scroll_offset.y, 38);
  // The row starts at 4 + 3 x 20 = 64, less 38 is 26; it ends at 46, which is 50 less the bottom
  // padding.
  EXPECT_EQ(tree.layout(4)->absolute_position.y, 26);  // its bottom meets the padding
}

// The content size is reported whether or not the axis scrolls. Two 70 px items in 100 px give a
// range of 140 - 100 = 40, and a 60 px item with a 15 px margin gives 75 - 50 = 25.
TEST(ScrollLayout, OnlyScrollingAxesWithOverflowMove) {
  const struct {
    const char* name;
    T tree;
    Point offset;
    Size content;
  } cases[] = {
      {"content shorter than the box stays at the top",
       T(St().column().size(100, 50).overflow(OA::Visible, OA::Scroll), {T(St().h(20))}),
       {0, 0},
       {100, 20}},
      {"a clipping axis does not scroll",
       T(St().column().size(100, 50).overflow(OA::Clip, OA::Clip), {T(St().h(80).shrink(0))}),
       {0, 0},
       {100, 80}},
      {"a horizontal scroll moves children left",
       T(St().row().size(100, 50).overflow(OA::Scroll, OA::Visible),
         {T(St().w(70).shrink(0)), T(St().w(70).shrink(0))}),
       {40, 0},
       {140, 50}},
      {"margins count towards the content",
       T(St().column().size(100, 50).overflow(OA::Visible, OA::Scroll),
         {T(St().h(60).shrink(0).margin(Edges{{}, {}, {}, px(15)}))}),
       {0, 25},
       {100, 75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutTree tree = build(c.tree);
    // Far past the end on both axes, so an axis that scrolls shows its full range and one that
    // does not must still report 0.
    ASSERT_TRUE(tree.set_scroll_position(0, {1000, 1000}));
    FixedWidthMeasurer measurer(10, 20);
    ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
    EXPECT_EQ(tree.layout(0)->scroll_offset, c.offset);
    EXPECT_EQ(tree.layout(0)->content_size, c.content);
  }
}

TEST(ClipLayout, ClipIsTheIntersectionOfClippingAncestors) {
  // 0: clips both axes, border 1        1: overflows 0, clips only y
  // 2: inside 1                          3: does not clip; 4: inside 3
  LayoutTree tree = build(T(
      St().size(200, 200).border(Edges::all(px(1))).overflow(OA::Clip, OA::Clip),
      {T(St().absolute().left(px(49)).top(px(49)).size(300, 300).overflow(OA::Visible, OA::Hidden),
         {T(St().size(10, 10))}),
       T(St().absolute().size(20, 20), {T(St().size(10, 10))})}));
  FixedWidthMeasurer measurer(10, 20);
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  // The root's 200 px box less its 1 px border on each side.
  const Rect inside_root{{1, 1}, {199, 199}};
  // Nothing above the root clips it, and its own overflow does not apply to itself.
  EXPECT_FALSE(tree.layout(0)->clip.has_value());
  // Node 1 clips its children only; its own clip comes from the root alone.
  EXPECT_EQ(tree.layout(1)->clip, inside_root);
  // Node 1 starts at 1 + 49 = 50 and would reach 350. It limits only y, so the top comes from it
  // and the other three sides from the root.
  EXPECT_EQ(tree.layout(2)->clip, (Rect{{1, 50}, {199, 199}}));
  EXPECT_EQ(tree.layout(3)->clip, inside_root);
  // Node 3 is just 20 x 20 but does not clip, so it passes the root's clip on unchanged.
  EXPECT_EQ(tree.layout(4)->clip, inside_root);
}

TEST(ClipLayout, AnAxisNoAncestorClipsIsUnbounded) {
  LayoutTree tree =
      build(T(St().size(100, 100).overflow(OA::Visible, OA::Scroll), {T(St().size(10, 10))}));
  FixedWidthMeasurer measurer(10, 20);
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  // Only y is limited, and a scrolling axis clips just as a clipping one does.
  EXPECT_EQ(tree.layout(1)->clip, (Rect{{-kInf, 0}, {kInf, 100}}));
}

// The viewport is already in physical pixels, so 50 % of 800 x 600 stays 400 x 300 at scale 2,
// while lengths and text double: "ab" is 2 x 10 x 2 = 40 wide.
TEST(ScaleLayout, LogicalPixelsBecomePhysical) {
  run({{"pixel lengths scale",
        T(St().size(100, 50).padding(Edges::all(px(5))), {T(St().size(20, 10))}),
        {{0, {0, 0, 200, 100}}, {1, {10, 10, 40, 20}}}},
       {"percentages do not", T(St().w(pct(50)).h(pct(50))), {{0, {0, 0, 400, 300}}}},
       {"text is measured at the scale",
        T(St().row().align(AlignItems::Start), {text(St(), "ab")}),
        {{1, {0, 0, 40, 40}}}}},
      2);

  LayoutTree tree = build(T(St().size(10, 10)));
  FixedWidthMeasurer measurer(10, 20);
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1.25f, measurer}));
  // 1 / 1.25, the factor from physical back to logical pixels.
  EXPECT_EQ(tree.layout(0)->inverse_scale_factor, 0.8f);
}

TEST(ScaleLayout, EdgesRoundFromExactPositions) {
  // Thirds of 100: edges at 33.3 and 66.7 round to 33 and 67, so the middle
  // box is a pixel wider and the three still tile the row.
  LayoutTree tree =
      build(T(St().size(100, 30), {T(St().grow(1)), T(St().grow(1)), T(St().grow(1))}));
  FixedWidthMeasurer measurer(10, 20);
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  EXPECT_EQ(box_of(*tree.layout(1)), (Box{0, 0, 33, 30}));
  EXPECT_EQ(box_of(*tree.layout(2)), (Box{33, 0, 34, 30}));
  EXPECT_EQ(box_of(*tree.layout(3)), (Box{67, 0, 33, 30}));

  // Positions relative to the parent are differences of rounded edges: a
  // parent at 10.4 and a child 10.4 further in give 10 and 21, so 11.
  LayoutTree nested =
      build(T(St().size(200, 200),
              {T(St().size(100, 100).left(px(10.4f)), {T(St().size(10, 10).left(px(10.4f)))})}));
  // Neither node is absolute; `left` shifts each from its place in the flow. The exact child edge
  // is 20.8, which rounds to 21, whereas adding two rounded 10s would put it at 20.
  ASSERT_TRUE(nested.compute_layout(0, {{800, 600}, 1, measurer}));
  EXPECT_EQ(nested.layout(1)->absolute_position.x, 10);
  EXPECT_EQ(nested.layout(2)->absolute_position.x, 21);
  EXPECT_EQ(nested.layout(2)->position.x, 11);
}

}  // namespace
