// Stacking order and hit testing. The order depends on styles and tree shape
// only; hit testing combines it with the published rectangles.
#include <algorithm>

#include <engine/ui/layout.hpp>
#include <engine/ui/layout_internal.hpp>

namespace engine::ui {

using detail::NodeData;

namespace {

// A stable sort that allocates nothing for the short runs sibling lists
// usually are; long runs use the library's stable sort.
template <class It, class Less>
void stable_sort_small(It first, It last, Less less) {
  if (last - first > 32) {
    std::stable_sort(first, last, less);
    return;
  }
  // Insertion sort; an element stops at its equal because `less` is strict, which keeps ties in
  // their first order.
  for (It i = first; i != last; ++i) {
    for (It j = i; j != first && less(*j, *(j - 1)); --j) std::iter_swap(j, j - 1);
  }
}

// Collects the subtrees that are stacked on their own: tree roots and nodes with a global z-index,
// however deeply nested. A hidden node ends the walk, so nothing below it is collected.
void find_stack_roots(const std::vector<NodeData>& nodes, NodeId id,
                      std::vector<detail::Scratch::StackRoot>& roots) {
  const NodeData& n = nodes[id];
  if (n.style.display == Display::None) return;
  if (n.parent == kNoNode || n.style.global_z_index) {
    // A tree root without a global z-index counts as 0, so a node with -1 goes beneath the whole
    // tree.
    roots.push_back({id, n.style.global_z_index.value_or(0), n.style.z_index});
  }
  for (NodeId c = n.first_child; c != kNoNode; c = nodes[c].next_sibling) {
    find_stack_roots(nodes, c, roots);
  }
}

// Appends the node before its children, so even a child with a negative z-index comes after its
// parent.
void stack_subtree(const std::vector<NodeData>& nodes, std::vector<NodeLayout>& layouts, NodeId id,
                   std::vector<NodeId>& scratch, std::vector<NodeId>& order) {
  const NodeData& n = nodes[id];
  layouts[id].stack_index = static_cast<std::uint32_t>(order.size());
  order.push_back(id);
  // Every level uses the tail of one shared buffer. Deeper calls append past `last` and trim back,
  // so [first, last) stays intact during the loop; indices also survive a reallocation.
  const std::size_t first = scratch.size();
  bool any_z = false;
  for (NodeId c = n.first_child; c != kNoNode; c = nodes[c].next_sibling) {
    const Style& cs = nodes[c].style;
    // A child with a global z-index has its own root entry; following it here would list it twice.
    if (cs.display == Display::None || cs.global_z_index) continue;
    scratch.push_back(c);
    any_z = any_z || cs.z_index != 0;
  }
  const std::size_t last = scratch.size();
  // Without any z-index the children are already in order. Values 1, 0, 1 put the middle child
  // first, then the other two in sibling order.
  if (any_z) {
    stable_sort_small(scratch.begin() + static_cast<std::ptrdiff_t>(first),
                      scratch.begin() + static_cast<std::ptrdiff_t>(last), [&](NodeId a, NodeId b) {
                        return nodes[a].style.z_index < nodes[b].style.z_index;
                      });
  }
  for (std::size_t i = first; i < last; ++i) {
    stack_subtree(nodes, layouts, scratch[i], scratch, order);
  }
  scratch.resize(first);
}

}  // namespace

void LayoutTree::compute_stacking() {
  stack_order_.clear();
  stack_order_.reserve(nodes_.size());
  // Hidden nodes are not reached below and keep this value.
  for (NodeLayout& l : layouts_) l.stack_index = kNoStackIndex;

  auto& roots = scratch_->stack_roots;
  roots.clear();
  for (NodeId id = 0; id < nodes_.size(); ++id) {
    if (nodes_[id].parent == kNoNode) find_stack_roots(nodes_, id, roots);
  }
  // Found in tree order, so a stable sort leaves ties in tree order.
  stable_sort_small(roots.begin(), roots.end(), [](const auto& a, const auto& b) {
    return a.global != b.global ? a.global < b.global : a.local < b.local;
  });
  auto& scratch = scratch_->stack;
  scratch.clear();
  scratch.reserve(nodes_.size());
  for (const auto& root : roots) stack_subtree(nodes_, layouts_, root.id, scratch, stack_order_);
}

// Walks the stacking order backwards, so `out` lists every displayed, unclipped node under the
// point with the topmost first. It relies on compute_stacking having run since the tree last
// changed.
void LayoutTree::hit_test(Point point, std::vector<NodeId>& out) const {
  out.clear();
  for (auto it = stack_order_.rbegin(); it != stack_order_.rend(); ++it) {
    const NodeLayout& o = layouts_[*it];
    if (!o.displayed) continue;
    const Rect box{o.absolute_position,
                   {o.absolute_position.x + o.size.width, o.absolute_position.y + o.size.height}};
    if (!box.contains(point)) continue;
    if (o.clip && !o.clip->contains(point)) continue;
    out.push_back(*it);
  }
}

}  // namespace engine::ui
