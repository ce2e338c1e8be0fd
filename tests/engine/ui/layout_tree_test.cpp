// Building the tree and calling the layout with faulty arguments.
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/ui/layout_fixture.hpp"

namespace {

using namespace layout_fixture;

constexpr float kInf = std::numeric_limits<float>::infinity();

// The rows share one tree, so a refusal must also leave it unchanged for the next row. In both
// cycle rows the child has no parent yet (0 is the root, the loose node stands alone), which keeps
// AlreadyHasParent from being the right answer there.
TEST(LayoutTree, AppendChildRefusesWhatWouldBreakTheTree) {
  // 0 -> 1 -> 2, and 3 alone.
  LayoutTree tree = build(T(St(), {T(St(), {T(St())})}));
  // Ids follow the order of creation, so this one is 3 and 42 names no node.
  const NodeId loose = tree.create();
  const struct {
    const char* name;
    NodeId parent;
    NodeId child;
    LayoutError error;
  } cases[] = {
      {"unknown parent", 42, loose, LayoutError::UnknownNode},
      {"unknown child", 0, 42, LayoutError::UnknownNode},
      {"a child that already has a parent", 0, 2, LayoutError::AlreadyHasParent},
      {"a root below its own descendant", 2, 0, LayoutError::WouldCycle},
      {"a node below itself", loose, loose, LayoutError::WouldCycle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tree.append_child(c.parent, c.child), std::unexpected(c.error));
  }
  // A refused append leaves the links as they were: 0 did not slip below 2, and 2 did not move
  // from 1 to 0.
  EXPECT_EQ(tree.parent(0), kNoNode);
  EXPECT_EQ(tree.parent(2), 1u);
  EXPECT_EQ(tree.parent(loose), kNoNode);
}

TEST(LayoutTree, SettersRefuseUnknownNodes) {
  LayoutTree tree;
  EXPECT_EQ(tree.set_style(0, {}), std::unexpected(LayoutError::UnknownNode));
  EXPECT_EQ(tree.set_text(0, "a", {}), std::unexpected(LayoutError::UnknownNode));
  EXPECT_EQ(tree.set_image(0, {1, 1}), std::unexpected(LayoutError::UnknownNode));
  EXPECT_EQ(tree.set_scroll_position(0, {}), std::unexpected(LayoutError::UnknownNode));
  // The readers answer an unknown node with a null pointer instead of an error, so a caller has to
  // check before dereferencing.
  EXPECT_EQ(tree.style(0), nullptr);
  EXPECT_EQ(tree.layout(0), nullptr);
}

TEST(LayoutTree, ComputeLayoutRefusesBadArguments) {
  LayoutTree tree = build(T(St(), {T(St())}));
  FixedWidthMeasurer measurer(10, 20);
  const float nan = std::nanf("");
  // One argument is faulty in each row and the others would pass, so the expected error does not
  // depend on the order of the checks. The tree holds nodes 0 and 1, which makes 9 unknown and 1 a
  // child.
  const struct {
    const char* name;
    NodeId root;
    Size viewport;
    float scale;
    LayoutError error;
  } cases[] = {
      {"unknown root", 9, {800, 600}, 1, LayoutError::UnknownNode},
      {"a node with a parent", 1, {800, 600}, 1, LayoutError::NotARoot},
      {"zero scale", 0, {800, 600}, 0, LayoutError::BadScaleFactor},
      {"negative scale", 0, {800, 600}, -1, LayoutError::BadScaleFactor},
      {"NaN scale", 0, {800, 600}, nan, LayoutError::BadScaleFactor},
      {"infinite scale", 0, {800, 600}, kInf, LayoutError::BadScaleFactor},
      {"negative viewport", 0, {-1, 600}, 1, LayoutError::BadViewport},
      {"NaN viewport", 0, {800, nan}, 1, LayoutError::BadViewport},
      {"infinite viewport", 0, {kInf, 600}, 1, LayoutError::BadViewport},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tree.compute_layout(c.root, {c.viewport, c.scale, measurer}),
              std::unexpected(c.error));
  }
  // A node has a layout record even before a layout succeeds, and refused calls must not mark it
  // as displayed.
  EXPECT_FALSE(tree.layout(0)->displayed);
}

TEST(LayoutTree, FaultyStyleValuesLayOutAsIfUnset) {
  const float nan = std::nanf("");
  // Expectations give a node id, then x, y, width and height. In the second case a gap of -5 taken
  // literally would pull node 2 to x -5; as 0 it leaves the node at x 0. In the third, two widths
  // of 80 exceed 100 by 60, but with no shrink factor counting both keep 80, so the second starts
  // at x 80.
  run({
      {"non-finite sizes are auto",
       T(St().row().align(AlignItems::Start), {T(St().w(nan).h(kInf), {T(St().size(10, 10))})}),
       {{1, {0, 0, 10, 10}}}},
      {"negative sizes, padding and gaps count as 0",
       T(St().row().gap(-5, -5).padding(Edges::all(px(-3))).align(AlignItems::Start),
         {T(St().size(-10, -10)), T(St().size(10, 10))}),
       {{1, {0, 0, 0, 0}}, {2, {0, 0, 10, 10}}}},
      {"negative and NaN grow and shrink factors count as 0",
       T(St().size(100, 10), {T(St().w(80).grow(-1).shrink(nan)), T(St().w(80).shrink(-2))}),
       {{1, {0, 0, 80, 10}}, {2, {80, 0, 80, 10}}}},
  });
  // 3e38 is a finite float, but times the scale of 2 it passes the float maximum of about 3.4e38.
  // The width then comes from the 10 x 10 child, which is 20 x 20 at that scale.
  run({{"a size that overflows at the scale is auto",
        T(St().row().align(AlignItems::Start), {T(St().w(3e38f), {T(St().size(10, 10))})}),
        {{1, {0, 0, 20, 20}}}}},
      2);
}

TEST(LayoutTree, ALaterLayoutSeesChangedTextStylesAndScroll) {
  LayoutTree tree = build(T(St().column()
                                .size(100, 30)
                                .align(AlignItems::Start)
                                .overflow(OverflowAxis::Visible, OverflowAxis::Scroll),
                            {text(St(), "ab"), T(St().h(10).shrink(0))}));
  FixedWidthMeasurer measurer(10, 20);
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  EXPECT_EQ(box_of(*tree.layout(1)), (Box{0, 0, 20, 20}));

  ASSERT_TRUE(tree.set_text(1, "abcd", {}));
  ASSERT_TRUE(tree.set_style(2, St().w(50).h(20).shrink(0).s));
  ASSERT_TRUE(tree.set_scroll_position(0, {0, 5}));
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  // The text is now 4 x 10 = 40 wide, and the scroll of 5 lifts both children: the text from y 0
  // to -5, the other from 20 to 15. The content is 40 tall in a box of 30, so 5 lies within the 10
  // there is to scroll.
  EXPECT_EQ(box_of(*tree.layout(1)), (Box{0, -5, 40, 20}));
  EXPECT_EQ(box_of(*tree.layout(2)), (Box{0, 15, 50, 20}));
}

// The layout system lays out again only when the revision moved, so every
// change the layout reads must move it, and a value set again must not.
TEST(LayoutTree, RevisionMovesOnlyWithWhatTheLayoutReads) {
  // The "same" rows repeat the values the tree is built with in the loop: node 1 is the text "ab"
  // sized 10 x 10, node 2 an image of 8 x 4, and the root is scrolled to (0, 3). Change both
  // places together.
  const struct {
    const char* name;
    std::function<void(LayoutTree&)> act;
    bool moves;
  } cases[] = {
      {"same style", [](LayoutTree& t) { (void)t.set_style(1, St().size(10, 10).s); }, false},
      {"other style", [](LayoutTree& t) { (void)t.set_style(1, St().size(10, 11).s); }, true},
      {"same text", [](LayoutTree& t) { (void)t.set_text(1, "ab", {}); }, false},
      {"other text", [](LayoutTree& t) { (void)t.set_text(1, "abc", {}); }, true},
      {"other text style", [](LayoutTree& t) { (void)t.set_text(1, "ab", {.font_size = 30}); },
       true},
      {"same image size",
       [](LayoutTree& t) {
         (void)t.set_image(2, {8, 4});
       },
       false},
      {"other image size",
       [](LayoutTree& t) {
         (void)t.set_image(2, {8, 5});
       },
       true},
      {"image in place of text", [](LayoutTree& t) { (void)t.set_image(1, {}); }, true},
      {"same scroll",
       [](LayoutTree& t) {
         (void)t.set_scroll_position(0, {0, 3});
       },
       false},
      {"other scroll",
       [](LayoutTree& t) {
         (void)t.set_scroll_position(0, {0, 4});
       },
       true},
      {"new node", [](LayoutTree& t) { (void)t.create(); }, true},
      {"new child", [](LayoutTree& t) { (void)t.append_child(0, t.create()); }, true},
      {"clear", [](LayoutTree& t) { t.clear(); }, true},
      {"a layout",
       [](LayoutTree& t) {
         FixedWidthMeasurer measurer(10, 20);
         (void)t.compute_layout(0, {{800, 600}, 1, measurer});
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutTree tree = build(T(St(), {text(St().size(10, 10), "ab"), image(St(), {8, 4})}));
    ASSERT_TRUE(tree.set_scroll_position(0, {0, 3}));
    // Read after the scroll position is set, because that setter moves the revision too.
    const auto before = tree.revision();
    c.act(tree);
    EXPECT_EQ(tree.revision() != before, c.moves);
  }
}

TEST(LayoutTree, HiddenRootHidesItsTree) {
  LayoutTree tree = build(T(St().none().size(10, 10), {T(St().size(5, 5))}));
  FixedWidthMeasurer measurer(10, 20);
  // A hidden root is no error: the layout succeeds and the child loses its own 5 x 5 size.
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  EXPECT_FALSE(tree.layout(0)->displayed);
  EXPECT_FALSE(tree.layout(1)->displayed);
  EXPECT_EQ(tree.layout(1)->size, (Size{0, 0}));
}

TEST(LayoutTree, ClearStartsIdsAgain) {
  LayoutTree tree = build(T(St(), {T(St())}));
  // Fills the stack order first, so that finding it empty later shows that clear dropped it.
  tree.compute_stacking();
  tree.clear();
  EXPECT_EQ(tree.size(), 0u);
  EXPECT_TRUE(tree.stack_order().empty());
  // Ids are reused after a clear, so an id kept from before may name a different node.
  EXPECT_EQ(tree.create(), 0u);
}

}  // namespace
