// Flex layout: rectangles of small trees against values worked out by hand.
// Text leaves use a fixed-width measurer: 10 px per character, 20 px per line.
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/layout_fixture.hpp"

namespace {

using namespace layout_fixture;
using AI = AlignItems;
using JC = JustifyContent;
using OA = OverflowAxis;

// Edges takes the left side first and the top third; the two sides left empty stay unset.
Edges only_left_top(float left, float top) { return {px(left), {}, px(top), {}}; }

// Ids run depth first from the root, which is 0, so in these flat trees the first child is 1.
// Boxes are x, y, width, height, and a case lists just the ids it has something to say about.
TEST(FlexLayout, DirectionsGrowAndShrink) {
  // Growing: bases 50 + 10 leave 240 free, 80 per unit of grow, so 130 and 170. Shrinking: 100 too
  // much is split 2 : 1, giving 133.3 and 66.7, rounded to 133 and 67. A limit fixes its item and
  // the rest is shared anew: held at 80 of 100, the first leaves 20; capped at 50 of 300, it
  // leaves 250. Factors of 0.25 + 0.25 hand out half of the 200 free. The second argument of gap
  // separates items in a row: (300 - 30) / 2 = 135.
  run({
      {"row places children side by side",
       T(St().row().size(300, 100), {T(St().size(50, 20)), T(St().size(60, 30))}),
       {{1, {0, 0, 50, 20}}, {2, {50, 0, 60, 30}}}},
      {"column stacks children and stretches their width",
       T(St().column().size(200, 300), {T(St().h(40)), T(St().h(60))}),
       {{1, {0, 0, 200, 40}}, {2, {0, 40, 200, 60}}}},
      {"row-reverse starts at the right edge",
       T(St().dir(FlexDirection::RowReverse).size(300, 100),
         {T(St().size(50, 20)), T(St().size(60, 20))}),
       {{1, {250, 0, 50, 20}}, {2, {190, 0, 60, 20}}}},
      {"column-reverse starts at the bottom edge",
       T(St().dir(FlexDirection::ColumnReverse).size(100, 300), {T(St().h(50)), T(St().h(60))}),
       {{1, {0, 250, 100, 50}}, {2, {0, 190, 100, 60}}}},
      {"grow shares the free space by factor",
       T(St().size(300, 100), {T(St().w(50).grow(1)), T(St().w(10).grow(2))}),
       {{1, {0, 0, 130, 100}}, {2, {130, 0, 170, 100}}}},
      {"shrink takes space back in proportion to base size",
       T(St().size(200, 50), {T(St().w(200)), T(St().w(100))}),
       {{1, {0, 0, 133, 50}}, {2, {133, 0, 67, 50}}}},
      {"shrink 0 keeps its size",
       T(St().size(200, 50), {T(St().w(150).shrink(0)), T(St().w(100))}),
       {{1, {0, 0, 150, 50}}, {2, {150, 0, 50, 50}}}},
      {"flex basis wins over width, percent basis of the container",
       T(St().size(300, 50), {T(St().basis(px(100)).w(50)), T(St().basis(pct(50)))}),
       {{1, {0, 0, 100, 50}}, {2, {100, 0, 150, 50}}}},
      {"min width stops shrinking and the rest shrinks more",
       T(St().size(100, 50), {T(St().w(100).min_w(px(80))), T(St().w(100))}),
       {{1, {0, 0, 80, 50}}, {2, {80, 0, 20, 50}}}},
      {"max width stops growing and the rest grows more",
       T(St().size(300, 50), {T(St().grow(1).max_w(px(50))), T(St().grow(1))}),
       {{1, {0, 0, 50, 50}}, {2, {50, 0, 250, 50}}}},
      {"grow factors below 1 in total leave space free",
       T(St().size(200, 50), {T(St().w(0).grow(0.25f)), T(St().w(0).grow(0.25f))}),
       {{1, {0, 0, 50, 50}}, {2, {50, 0, 50, 50}}}},
      {"gap between grown items",
       T(St().size(300, 50).gap(0, 30), {T(St().grow(1)), T(St().grow(1))}),
       {{1, {0, 0, 135, 50}}, {2, {165, 0, 135, 50}}}},
      {"gap in a column",
       T(St().column().size(100, 300).gap(10, 0), {T(St().h(50)), T(St().h(50)), T(St().h(50))}),
       {{2, {0, 60, 100, 50}}, {3, {0, 120, 100, 50}}}},
  });
}

// The items take 180 of 300, so every case distributes the same 120 px. Their height is unset and
// stretches to 50.
T three_of_60(JC j) {
  return T(St().size(300, 50).justify(j), {T(St().w(60)), T(St().w(60)), T(St().w(60))});
}

TEST(FlexLayout, JustifyContent) {
  // Justifying moves items along the row and changes nothing else, so a case needs to give three x
  // positions.
  const auto xs = [](float a, float b, float c) {
    return std::vector<std::pair<NodeId, Box>>{
        {1, {a, 0, 60, 50}}, {2, {b, 0, 60, 50}}, {3, {c, 0, 60, 50}}};
  };
  // Space-between puts 120 / 2 = 60 into each of two gaps. Space-around gives each item 120 / 3 =
  // 40, half on either side, so the first starts at 20. Space-evenly makes four equal gaps of 30.
  // In the overflowing row there is no space to share, as 120 px of items stand in 100: the gap is
  // 0 rather than negative, and the second item starts at 60.
  run({
      {"start", three_of_60(JC::Start), xs(0, 60, 120)},
      {"center", three_of_60(JC::Center), xs(60, 120, 180)},
      {"end", three_of_60(JC::End), xs(120, 180, 240)},
      {"space-between", three_of_60(JC::SpaceBetween), xs(0, 120, 240)},
      {"space-around", three_of_60(JC::SpaceAround), xs(20, 120, 220)},
      {"space-evenly", three_of_60(JC::SpaceEvenly), xs(30, 120, 210)},
      {"end of a reversed row is its left edge",
       T(St().dir(FlexDirection::RowReverse).size(300, 50).justify(JC::End),
         {T(St().w(60)), T(St().w(60))}),
       {{1, {60, 0, 60, 50}}, {2, {0, 0, 60, 50}}}},
      {"space-between with overflow packs from the start",
       T(St().size(100, 50).justify(JC::SpaceBetween),
         {T(St().w(60).shrink(0)), T(St().w(60).shrink(0))}),
       {{1, {0, 0, 60, 50}}, {2, {60, 0, 60, 50}}}},
  });
}

TEST(FlexLayout, AlignItemsAndSelf) {
  // The helper sets the parent's size itself, so a case states its alignment alone. With a single
  // child in a 300 x 100 row, only the cross axis is at work.
  const auto one = [](St parent, St kid) { return T(parent.size(300, 100), {T(kid)}); };
  // Centring leaves (100 - 40) / 2 = 30 above the child. With a top margin of 10 the outer height
  // is 50, which leaves 25 above, and the box itself begins at 25 + 10 = 35. Stretching applies to
  // an unset height and still obeys the limits: with a maximum of 70 the child stops there and
  // stays at the top.
  run({
      {"start", one(St().align(AI::Start), St().size(50, 40)), {{1, {0, 0, 50, 40}}}},
      {"center", one(St().align(AI::Center), St().size(50, 40)), {{1, {0, 30, 50, 40}}}},
      {"end", one(St().align(AI::End), St().size(50, 40)), {{1, {0, 60, 50, 40}}}},
      {"stretch fills an auto height", one(St(), St().w(50)), {{1, {0, 0, 50, 100}}}},
      {"stretch leaves a set height", one(St(), St().size(50, 40)), {{1, {0, 0, 50, 40}}}},
      {"stretch respects max height", one(St(), St().w(50).max_h(px(70))), {{1, {0, 0, 50, 70}}}},
      {"align-self overrides the parent",
       one(St().align(AI::Start), St().size(50, 40).self(AlignSelf::End)),
       {{1, {0, 60, 50, 40}}}},
      {"centring counts the margins",
       one(St().align(AI::Center), St().size(50, 40).margin(only_left_top(0, 10))),
       {{1, {0, 35, 50, 40}}}},
  });
}

// Two items fill 200 of the 250 px and a third would need 300, so it goes to a second line. The
// two lines take 100 of the 200 px height and leave 100 for align-content to place.
T three_of_100x50(St parent) {
  return T(parent.wrap().size(250, 200),
           {T(St().size(100, 50)), T(St().size(100, 50)), T(St().size(100, 50))});
}

TEST(FlexLayout, Wrap) {
  // The first gap value separates lines and the second separates items: the second item starts at
  // 100 + 20 = 120 and the second line at 50 + 10 = 60. Centred lines start at 100 / 2 = 50, lines
  // at the end at 100. Stretched lines divide the whole height, 100 each, and items without a
  // height fill their line. In the column case 120 px hold two items of 50, so the third opens a
  // column at x = 50.
  run({
      {"lines break where the row is full",
       three_of_100x50(St().lines(AlignContent::Start)),
       {{1, {0, 0, 100, 50}}, {2, {100, 0, 100, 50}}, {3, {0, 50, 100, 50}}}},
      {"gaps between items and between lines",
       three_of_100x50(St().lines(AlignContent::Start).gap(10, 20)),
       {{2, {120, 0, 100, 50}}, {3, {0, 60, 100, 50}}}},
      {"lines centred",
       three_of_100x50(St().lines(AlignContent::Center)),
       {{1, {0, 50, 100, 50}}, {3, {0, 100, 100, 50}}}},
      {"lines at the end",
       three_of_100x50(St().lines(AlignContent::End)),
       {{1, {0, 100, 100, 50}}, {3, {0, 150, 100, 50}}}},
      {"stretched lines stretch their items",
       T(St().wrap().size(250, 200), {T(St().w(100)), T(St().w(100)), T(St().w(100))}),
       {{1, {0, 0, 100, 100}}, {3, {0, 100, 100, 100}}}},
      {"a wrapping column starts a new column",
       T(St().column().wrap().size(200, 120).lines(AlignContent::Start),
         {T(St().size(50, 50)), T(St().size(50, 50)), T(St().size(50, 50))}),
       {{2, {0, 50, 50, 50}}, {3, {50, 0, 50, 50}}}},
  });
}

TEST(FlexLayout, BoxModel) {
  // Percentages use the content box: 380 x 180 gives 190 x 45. A child starts after border,
  // padding and margin: 3 + 5 + 7 = 15 across, 3 + 5 + 4 = 12 down. The 10 percent top margin is
  // 20, from the width of 200 and not the height of 400. The smallest box is twice 5 + 1, so 12.
  // An offset from the right moves to the left, 50 - 10 = 40, while the third item stays at 100.
  // Without a set size the root takes the sum of the widths, 110, and the largest height, 30.
  run({
      {"percent sizes refer to the parent's content box",
       T(St().size(400, 200).padding(Edges::all(px(10))), {T(St().w(pct(50)).h(pct(25)))}),
       {{1, {10, 10, 190, 45}}}},
      {"border, padding and margin move the child in",
       T(St().size(200, 200).padding(Edges::all(px(5))).border(Edges::all(px(3))),
         {T(St().size(50, 50).margin(only_left_top(7, 4)))}),
       {{1, {15, 12, 50, 50}}}},
      {"a vertical margin percent refers to the parent's width",
       T(St().column().size(200, 400), {T(St().h(10).margin(Edges{{}, {}, pct(10), {}}))}),
       {{1, {0, 20, 200, 10}}}},
      {"a box is never smaller than its padding and border",
       T(St().size(300, 100).align(AI::Start),
         {T(St().size(4, 4).padding(Edges::all(px(5))).border(Edges::all(px(1))))}),
       {{1, {0, 0, 12, 12}}}},
      {"display none takes no room",
       T(St().size(300, 50), {T(St().w(50)), T(St().w(50).none()), T(St().w(50))}),
       {{3, {50, 0, 50, 50}}}},
      {"relative offsets move a child after layout, not its siblings",
       T(St().size(300, 50),
         {T(St().w(50).left(px(10)).top(px(5))), T(St().w(50).right(px(10))), T(St().w(50))}),
       {{1, {10, 5, 50, 50}}, {2, {40, 0, 50, 50}}, {3, {100, 0, 50, 50}}}},
      {"aspect ratio gives the height from the width",
       T(St().column().size(200, 300), {T(St().w(100).aspect(2))}),
       {{1, {0, 0, 100, 50}}}},
      {"an auto-sized root fits its content",
       T(St().row(), {T(St().size(50, 20)), T(St().size(60, 30))}),
       {{0, {0, 0, 110, 30}}}},
      {"a root's min size holds against its content",
       T(St().row().min_w(px(200)), {T(St().size(50, 20))}),
       {{0, {0, 0, 200, 20}}}},
  });
}

TEST(FlexLayout, ContentSizing) {
  // Fit-content is a size of its own and not the same as unset, so align stretch leaves it alone.
  const Length fit = Length::fit_content();
  // Text breaks at spaces: "aaa bbb ccc" needs 110 px, so in 100 px it becomes two lines, the
  // longest 70 wide. An item does not shrink below its smallest content, one character of 10 px,
  // unless its overflow is hidden; then 80 and 100 shrink in proportion to 44 and 56. In the 60 px
  // row, 70 and 20 become 47 and 13, and both texts break into two lines of 20. The stretched
  // image gets 100 * 20 / 40 = 50. Three lines make 60 px in a column of 50, and none gives way.
  run({
      {"fit-content is not stretched; auto is",
       T(St().column().size(300, 200), {text(St().w(fit), "abc"), text(St(), "abc")}),
       {{1, {0, 0, 30, 20}}, {2, {0, 20, 300, 20}}}},
      {"fit-content wraps at the room it has",
       T(St().column().size(100, 200), {text(St().w(fit), "aaa bbb ccc")}),
       {{1, {0, 0, 70, 40}}}},
      {"stretched text wraps to its width",
       T(St().column().size(100, 200), {text(St(), "aaa bbb ccc")}),
       {{1, {0, 0, 100, 40}}}},
      {"text padding adds to the measured size",
       T(St().column().size(300, 200).align(AI::Start),
         {text(St().padding(Edges::all(px(2))), "ab")}),
       {{1, {0, 0, 24, 24}}}},
      {"text breaks a word too long for its room, down to one character",
       T(St().size(30, 50), {text(St(), "aaaaaaaa"), T(St().w(1000))}),
       {{1, {0, 0, 10, 50}}, {2, {10, 0, 20, 50}}}},
      {"hidden overflow lets an item shrink below its content",
       T(St().size(100, 50),
         {text(St().overflow(OA::Hidden, OA::Visible), "aaaaaaaa"), T(St().w(100))}),
       {{1, {0, 0, 44, 50}}, {2, {44, 0, 56, 50}}}},
      {"an auto-width row takes its content's natural width when it fits",
       T(St().column().size(100, 100).align(AI::Start),
         {T(St().row(), {text(St(), "aaa bbb"), text(St(), "cc")})}),
       {{1, {0, 0, 90, 20}}, {2, {0, 0, 70, 20}}, {3, {70, 0, 20, 20}}}},
      {"an auto-width row narrows to its room and its text wraps",
       T(St().column().size(60, 100).align(AI::Start),
         {T(St().row(), {text(St(), "aaa bbb"), text(St(), "cc")})}),
       {{1, {0, 0, 60, 40}}, {2, {0, 0, 47, 40}}, {3, {47, 0, 13, 40}}}},
      {"an image keeps its natural size when nothing stretches it",
       T(St().row().size(300, 100).align(AI::Start), {image(St(), {40, 20})}),
       {{1, {0, 0, 40, 20}}}},
      {"a stretched image keeps its proportions",
       T(St().column().size(100, 300), {image(St(), {40, 20})}),
       {{1, {0, 0, 100, 50}}}},
      // Text 10 px a character: "aaa bbb ccc ddd" is 150 px on one line.
      {"an unshrinkable item sized in percent does not hold its row open with its text",
       T(St().size(100, 100),
         {T(St().column().grow(1),
            {T(St().row().w(pct(100)),
               {T(St().w(pct(100)).shrink(0), {text(St(), "aaa bbb ccc ddd")})})})}),
       {{1, {0, 0, 100, 100}}, {4, {0, 0, 100, 40}}}},
      {"a column of text lines keeps every line whole when it overflows",
       T(St().column().size(100, 50), {text(St(), "a"), text(St(), "b"), text(St(), "c")}),
       {{3, {0, 40, 100, 20}}}},
  });
}

// A size that a parent hands down by growing or stretching must count as known when the child lays
// out its own children; a height found by wrapping must travel the other way, up to the parents.
TEST(FlexLayout, NestedContainers) {
  // The width is the base for growing, not a fixed size, so the same item can end up 125 or 250
  // wide depending on its line.
  const T grower = T(St().w(100).h(10).grow(1));
  // The growing row gets 300 - 50 = 250 and its own growing child 250 - 50 = 200. The stretched
  // column is 100 high, which leaves 80 below the first 20. The 150 px text wraps into two lines
  // at 100, and its 40 px become the height of both the row and the root. In the wrapping case the
  // first line shares 50 free px, 25 each, while the third item has 150 to itself.
  run({
      {"a growing row shares its room with its own children",
       T(St().size(300, 50),
         {T(St().row().grow(1), {T(St().grow(1)), T(St().w(50))}), T(St().w(50))}),
       {{1, {0, 0, 250, 50}}, {2, {0, 0, 200, 50}}, {3, {200, 0, 50, 50}}, {4, {250, 0, 50, 50}}}},
      {"a stretched column lets a child grow to its height",
       T(St().size(300, 100), {T(St().column().w(100), {T(St().h(20)), T(St().grow(1))})}),
       {{1, {0, 0, 100, 100}}, {3, {0, 20, 100, 80}}}},
      {"wrapped text sets the height of an auto-height row",
       T(St().column().w(100), {T(St().row(), {text(St().grow(1), "aaa bbb ccc ddd")})}),
       {{0, {0, 0, 100, 40}}, {1, {0, 0, 100, 40}}, {2, {0, 0, 100, 40}}}},
      {"each wrapped line grows its own items",
       T(St().wrap().size(250, 100).lines(AlignContent::Start), {grower, grower, grower}),
       {{1, {0, 0, 125, 10}}, {2, {125, 0, 125, 10}}, {3, {0, 10, 250, 10}}}},
  });
}

}  // namespace
