// Stacking order for drawing and picking, and hit testing over the result.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/layout_fixture.hpp"

namespace {

using namespace layout_fixture;

// Stacking is read from styles and the tree alone, so no layout is computed here. Every case
// builds its own tree, since ids start at 0 and run on from one root to the next: in the modal
// case the first root is 0, its child 1, the click-away layer 2 and the plain root 3.
TEST(Stacking, Order) {
  const struct {
    std::string name;
    std::vector<T> roots;  // added in this order; ids run depth first across them
    // An id missing from this list is expected to have no place in the stack at all.
    std::vector<NodeId> bottom_to_top;
  } cases[] = {
      {"children above their parent, later siblings above earlier",
       {T(St(), {T(St(), {T(St())}), T(St())})},
       {0, 1, 2, 3}},
      {"local z-index 11 above a later sibling at 0",
       {T(St(), {T(St().z(11)), T(St())})},
       {0, 2, 1}},
      {"a raised sibling brings its subtree",
       {T(St(), {T(St().z(1), {T(St())}), T(St(), {T(St())})})},
       {0, 3, 4, 1, 2}},
      {"a negative z-index goes below earlier siblings but stays above its parent",
       {T(St(), {T(St()), T(St().z(-1))})},
       {0, 2, 1}},
      {"a dragged window at global 20 rises above every sibling and their children",
       {T(St(), {T(St(), {T(St().global_z(20), {T(St())}), T(St(), {T(St())})}), T(St())})},
       {0, 1, 4, 5, 6, 2, 3}},
      {"a modal at 101 is above a click-away layer at 99 whatever the creation order",
       {T(St().global_z(101), {T(St())}), T(St().global_z(99)), T(St())},
       {3, 2, 0, 1}},
      {"roots without a global z-index: the later one on top", {T(St()), T(St())}, {0, 1}},
      {"roots order by their own z-index too", {T(St().z(2)), T(St())}, {1, 0}},
      {"equal global z-index keeps tree order",
       {T(St(), {T(St().global_z(20)), T(St().global_z(20))})},
       {0, 1, 2}},
      {"a global z-index inside an earlier root rises above a later root",
       {T(St(), {T(St().global_z(5))}), T(St())},
       {0, 2, 1}},
      {"a negative global z-index goes below the roots", {T(St(), {T(St().global_z(-1))})}, {1, 0}},
      {"nodes without a display and their subtrees are left out",
       {T(St(), {T(St().none(), {T(St())}), T(St())})},
       {0, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutTree tree;
    for (const T& root : c.roots) add(tree, root);
    tree.compute_stacking();
    const auto order = tree.stack_order();
    EXPECT_EQ(std::vector<NodeId>(order.begin(), order.end()), c.bottom_to_top);
    // The index stored in a node must be the inverse of the order. In the last case the order is
    // 0, 3: node 3 gets index 1, while nodes 1 and 2, which are not in it, must hold
    // kNoStackIndex.
    for (NodeId id = 0; id < tree.size(); ++id) {
      const auto at = std::find(order.begin(), order.end(), id);
      const std::uint32_t want =
          at == order.end() ? kNoStackIndex : static_cast<std::uint32_t>(at - order.begin());
      EXPECT_EQ(tree.layout(id)->stack_index, want) << "node " << id;
    }
  }
}

// 0: 200 x 100 root        1: 0..50 square        2: 25..75 square over 1
// 3: clips 100..150        4: 125..175 inside 3   5: no display, covers all
LayoutTree picking_tree(int z_of_1) {
  // Node 5 is the last child and as large as the root, so it would be the first hit at every point
  // inside if it took part. Node 4 reaches 25 px past the right edge of 3, which gives a strip at
  // x 150..175 that lies in its box but outside the clip.
  LayoutTree tree = build(
      T(St().size(200, 100).align(AlignItems::Start),
        {T(St().size(50, 50).z(z_of_1)), T(St().absolute().left(px(25)).top(px(25)).size(50, 50)),
         T(St().absolute().left(px(100)).top(px(0)).size(50, 50).overflow(OverflowAxis::Clip,
                                                                          OverflowAxis::Clip),
           {T(St().absolute().left(px(25)).top(px(25)).size(50, 50))}),
         T(St().absolute().size(200, 100).none())}));
  FixedWidthMeasurer measurer(10, 20);
  EXPECT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  // Hit tests need both results: the rectangles from the layout above and the order from this
  // call.
  tree.compute_stacking();
  return tree;
}

// Rectangles are half open: x = 50 is already outside node 1 (0..50) but inside node 2 (25..75).
// At x = 160 node 4 covers the point, yet its parent's clip ends at 150, so the root alone
// remains. A raised z-index on node 1 swaps it with 2 in the hits just as in the stack.
TEST(HitTest, NodesUnderAPointTopmostFirst) {
  const struct {
    const char* name;
    int z_of_1;
    Point point;
    std::vector<NodeId> want;
  } cases[] = {
      {"a child and its parent", 0, {10, 10}, {1, 0}},
      {"overlapping siblings, the later one first", 0, {30, 30}, {2, 1, 0}},
      {"a raised sibling comes first", 1, {30, 30}, {1, 2, 0}},
      {"the right edge belongs to the neighbour", 0, {50, 30}, {2, 0}},
      {"inside a clipping node", 0, {130, 30}, {4, 3, 0}},
      {"outside the clip a child is not hit", 0, {160, 30}, {0}},
      {"outside everything", 0, {300, 50}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LayoutTree tree = picking_tree(c.z_of_1);
    // The case outside everything expects an empty list, so the old content has to go even when
    // nothing is hit.
    std::vector<NodeId> hits{99};  // replaced, not appended to
    tree.hit_test(c.point, hits);
    EXPECT_EQ(hits, c.want);
  }
}

TEST(HitTest, NodesOfARootNotLaidOutAreNotHit) {
  LayoutTree tree = build(T(St().size(100, 100)));
  // By size and place this second root would cover the point too, and as the later root it stacks
  // above the first. It is never laid out, which must keep it out of the hits.
  add(tree, T(St().size(100, 100)));
  FixedWidthMeasurer measurer(10, 20);
  ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, 1, measurer}));
  tree.compute_stacking();
  std::vector<NodeId> hits;
  tree.hit_test({10, 10}, hits);
  EXPECT_EQ(hits, std::vector<NodeId>{0});
}

}  // namespace
