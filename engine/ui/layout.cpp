/*
 * Keeps a forest of nodes in vectors indexed by node id and turns the tree under one root into
 * whole-pixel rectangles. The setters store input and raise `revision_` when something differs;
 * they compute nothing. `compute_layout` checks its input, runs the layout pass twice over the
 * root, first to measure and then to place, and leaves float results in `states_`. `publish` then
 * walks the same tree, rounds those floats and writes `layouts_`. Stack indices are carried
 * through a layout, not computed by it.
 */
#include <engine/ui/layout.hpp>

#include <cmath>

#include <engine/ui/layout_internal.hpp>

namespace engine::ui {

using detail::kInf;
using detail::known;
using detail::NodeData;
using detail::NodeState;

// Joins `count` copies of the pattern in order: a count of 2 with tracks a, b gives a, b, a, b. A
// zero count or an empty pattern gives no tracks.
std::vector<GridTrack> repeat(std::size_t count, std::initializer_list<GridTrack> pattern) {
  std::vector<GridTrack> out;
  out.reserve(count * pattern.size());
  for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), pattern.begin(), pattern.end());
  return out;
}

std::string_view message(LayoutError error) {
  switch (error) {
    case LayoutError::UnknownNode: return "the node does not exist in this layout tree";
    case LayoutError::AlreadyHasParent: return "the node already has a parent";
    case LayoutError::WouldCycle:
      return "a node cannot become a child of itself or of its own descendant";
    case LayoutError::NotARoot: return "layout starts at a node without a parent";
    case LayoutError::BadScaleFactor: return "the scale factor must be a finite number above zero";
    case LayoutError::BadViewport: return "the viewport size must be finite and not negative";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new error lacks its message.
  return "unknown layout error";
}

namespace {

// Halves round up. Written without floor(), which is a library call on the
// baseline instruction set; values past 2^23 are already whole (or not finite).
float round_px(float v) {
  // The negated test is also true for NaN, so NaN and infinities leave here before the integer
  // cast, which would be undefined for them.
  if (!(std::abs(v) < 8388608.0f)) return v;
  const float x = v + 0.5f;
  const auto t = static_cast<float>(static_cast<std::int32_t>(x));
  // The cast cuts toward zero, which is upward for negatives, so the result is stepped down when
  // it exceeds `x`. For -2.7, `x` is -2.2 and `t` is -2, giving -3; for -2.5 both are -2, so the
  // half rounds up.
  return t > x ? t - 1.0f : t;
}

Sides round_sides(const Sides& s) {
  if (s == Sides{}) return s;
  return {round_px(s.left), round_px(s.right), round_px(s.top), round_px(s.bottom)};
}

bool clips(OverflowAxis a) { return a != OverflowAxis::Visible; }

// Resets a whole subtree to the undisplayed state, whatever the descendants' own display says, so
// no rectangle from an earlier layout survives. The stack index is kept because stacking is
// computed separately.
void hide(const std::vector<NodeData>& nodes, std::vector<NodeLayout>& layouts, NodeId id,
          float inverse_scale) {
  NodeLayout& o = layouts[id];
  const std::uint32_t stack = o.stack_index;
  o = NodeLayout{};
  o.stack_index = stack;
  o.inverse_scale_factor = inverse_scale;
  for (NodeId c = nodes[id].first_child; c != kNoNode; c = nodes[c].next_sibling) {
    hide(nodes, layouts, c, inverse_scale);
  }
}

// Turns the pass's float placement into the published layout. Each edge is
// rounded from its exact absolute position, so rounding never accumulates
// down the tree and adjacent boxes share their edge.
void publish(const std::vector<NodeData>& nodes, const std::vector<NodeState>& states,
             std::vector<NodeLayout>& layouts, NodeId id, Point parent_abs, Point parent_rounded,
             const std::optional<Rect>& clip, float inverse_scale) {
  const NodeData& n = nodes[id];
  if (n.style.display == Display::None) {
    hide(nodes, layouts, id, inverse_scale);
    return;
  }
  const NodeState& ns = states[id];
  NodeLayout& o = layouts[id];
  o.inverse_scale_factor = inverse_scale;
  o.displayed = true;

  // The exact position goes down to the children next to the rounded one: the first for further
  // sums, the second only to make `position` relative.
  const Point abs{parent_abs.x + ns.x, parent_abs.y + ns.y};
  const float left = round_px(abs.x);
  const float top = round_px(abs.y);
  // A box at 10.4 that is 10.2 wide gets edges 10 and 21, so its width is 11, and a neighbour
  // starting at 20.6 also begins at 21.
  const float right = round_px(abs.x + ns.w);
  const float bottom = round_px(abs.y + ns.h);
  o.absolute_position = {left, top};
  o.position = {left - parent_rounded.x, top - parent_rounded.y};
  o.size = {right - left, bottom - top};
  o.border = round_sides(ns.border);
  o.padding = round_sides(ns.padding);
  o.margin = round_sides(ns.margin);
  // Borders are rounded apart from the box, so together they can exceed it: a 1 pixel box with two
  // 0.5 borders has 1 - 1 - 1, which is held at 0.
  o.padding_box = {std::max(0.0f, o.size.width - o.border.left - o.border.right),
                   std::max(0.0f, o.size.height - o.border.top - o.border.bottom)};
  o.content_box = {std::max(0.0f, o.padding_box.width - o.padding.left - o.padding.right),
                   std::max(0.0f, o.padding_box.height - o.padding.top - o.padding.bottom)};
  o.content_size = {round_px(ns.content_size.width), round_px(ns.content_size.height)};
  o.scroll_offset = ns.scroll_offset;
  o.clip = clip;

  // The node's own overflow narrows the clip for its children only; its own `clip` stays what its
  // ancestors passed down.
  std::optional<Rect> inner = clip;
  const bool clip_x = clips(n.style.overflow.x);
  const bool clip_y = clips(n.style.overflow.y);
  if (clip_x || clip_y) {
    // Infinite edges on an axis that does not clip leave the ancestors' limits there unchanged by
    // the intersection.
    Rect own{{clip_x ? left + o.border.left : -kInf, clip_y ? top + o.border.top : -kInf},
             {clip_x ? right - o.border.right : kInf, clip_y ? bottom - o.border.bottom : kInf}};
    // Borders wider than the box would put max before min; this collapses the rectangle to zero
    // extent instead.
    own.max.x = std::max(own.max.x, own.min.x);
    own.max.y = std::max(own.max.y, own.min.y);
    inner = clip ? clip->intersect(own) : own;
  }
  for (NodeId c = n.first_child; c != kNoNode; c = nodes[c].next_sibling) {
    publish(nodes, states, layouts, c, abs, {left, top}, inner, inverse_scale);
  }
}

}  // namespace

// `Scratch` is only declared in the header, so the constructor, destructor and moves are defined
// here, where the type is complete.
LayoutTree::LayoutTree() : scratch_(std::make_unique<detail::Scratch>()) {}
LayoutTree::~LayoutTree() = default;
LayoutTree::LayoutTree(LayoutTree&&) noexcept = default;
LayoutTree& LayoutTree::operator=(LayoutTree&&) noexcept = default;

// Nodes are never removed singly, so every id below the size is live. After `clear`, an old id can
// pass this test again and name a new node.
bool LayoutTree::valid(NodeId node) const { return node < nodes_.size(); }

NodeId LayoutTree::create(Style style) {
  NodeData& n = nodes_.emplace_back();
  n.style = std::move(style);
  // `layouts_` must grow together with `nodes_`, since `layout` checks an id against one and
  // indexes the other. `states_` catches up in `compute_layout`.
  layouts_.emplace_back();
  ++revision_;
  return static_cast<NodeId>(nodes_.size() - 1);
}

std::expected<void, LayoutError> LayoutTree::append_child(NodeId parent, NodeId child) {
  if (!valid(parent) || !valid(child)) return std::unexpected(LayoutError::UnknownNode);
  if (nodes_[child].parent != kNoNode) return std::unexpected(LayoutError::AlreadyHasParent);
  // A child without a parent is the root of its own tree, so the only cycle
  // possible is attaching it below itself.
  for (NodeId a = parent; a != kNoNode; a = nodes_[a].parent) {
    // The walk starts at `parent` itself, so attaching a node to itself is caught too. All checks
    // come before the first write, so a refused call changes nothing.
    if (a == child) return std::unexpected(LayoutError::WouldCycle);
  }
  NodeData& p = nodes_[parent];
  nodes_[child].parent = parent;
  if (p.last_child == kNoNode) {
    p.first_child = child;
  } else {
    nodes_[p.last_child].next_sibling = child;
  }
  p.last_child = child;
  ++revision_;
  return {};
}

std::expected<void, LayoutError> LayoutTree::set_style(NodeId node, Style style) {
  if (!valid(node)) return std::unexpected(LayoutError::UnknownNode);
  if (nodes_[node].style == style) return {};
  nodes_[node].style = std::move(style);
  ++revision_;
  return {};
}

std::expected<void, LayoutError> LayoutTree::set_text(NodeId node, std::string text,
                                                      TextStyle style) {
  if (!valid(node)) return std::unexpected(LayoutError::UnknownNode);
  NodeData& n = nodes_[node];
  // The content kind is compared as well: `set_image` empties the text, so setting an empty text
  // afterwards could otherwise look unchanged.
  if (n.content == detail::Content::Text && n.text == text && n.text_style == style) return {};
  n.content = detail::Content::Text;
  n.text = std::move(text);
  n.text_style = style;
  ++revision_;
  return {};
}

std::expected<void, LayoutError> LayoutTree::set_image(NodeId node, Size natural_size) {
  if (!valid(node)) return std::unexpected(LayoutError::UnknownNode);
  NodeData& n = nodes_[node];
  // `set_text` leaves `image_size` in place, so without the kind check, going back to an image of
  // the same size would be ignored.
  if (n.content == detail::Content::Image && n.image_size == natural_size) return {};
  n.content = detail::Content::Image;
  n.text.clear();
  n.image_size = natural_size;
  ++revision_;
  return {};
}

std::expected<void, LayoutError> LayoutTree::set_scroll_position(NodeId node, Point logical) {
  if (!valid(node)) return std::unexpected(LayoutError::UnknownNode);
  if (nodes_[node].scroll == logical) return {};
  nodes_[node].scroll = logical;
  ++revision_;
  return {};
}

void LayoutTree::clear() {
  nodes_.clear();
  states_.clear();
  layouts_.clear();
  stack_order_.clear();
  // The revision moves on instead of restarting, so a caller holding an older number sees the
  // change.
  ++revision_;
}

std::size_t LayoutTree::size() const { return nodes_.size(); }

const Style* LayoutTree::style(NodeId node) const {
  return valid(node) ? &nodes_[node].style : nullptr;
}

NodeId LayoutTree::parent(NodeId node) const { return valid(node) ? nodes_[node].parent : kNoNode; }

// The pointer leads into a vector: a later `create` may move the storage and `clear` empties it,
// so fetch it again after either.
const NodeLayout* LayoutTree::layout(NodeId node) const {
  return valid(node) ? &layouts_[node] : nullptr;
}

std::span<const NodeId> LayoutTree::stack_order() const { return stack_order_; }

std::expected<void, LayoutError> LayoutTree::compute_layout(NodeId root,
                                                            const LayoutContext& context) {
  if (!valid(root)) return std::unexpected(LayoutError::UnknownNode);
  if (nodes_[root].parent != kNoNode) return std::unexpected(LayoutError::NotARoot);
  const float scale = context.scale_factor;
  // Zero is refused because the inverse scale is a division by this value. Every check precedes
  // the first write, so a failed call keeps the previous layout.
  if (!std::isfinite(scale) || !(scale > 0)) return std::unexpected(LayoutError::BadScaleFactor);
  const Size view = context.viewport;
  if (!std::isfinite(view.width) || !std::isfinite(view.height) || !(view.width >= 0) ||
      !(view.height >= 0)) {
    return std::unexpected(LayoutError::BadViewport);
  }
  const float inverse_scale = 1.0f / scale;
  const NodeData& r = nodes_[root];
  if (r.style.display == Display::None) {
    hide(nodes_, layouts_, root, inverse_scale);
    return {};
  }

  // Answers cached in earlier passes are dropped by moving to a new pass
  // number; after a wrap-around the old numbers are cleared so none matches.
  states_.resize(nodes_.size());
  // Pass numbers in use are never 0: after 4294967295 the counter wraps to 0, the marks are
  // cleared and numbering resumes at 1. All states are cleared, not just this root's, because
  // trees share the vector.
  if (++pass_ == 0) {
    for (NodeState& n : states_) {
      n.cache_pass = 0;
      n.natural_pass = 0;
    }
    pass_ = 1;
  }
  scratch_->items.reserve(nodes_.size());
  scratch_->lines.reserve(nodes_.size());
  scratch_->ids.reserve(nodes_.size());

  detail::LayoutPass pass(nodes_, states_, *scratch_, context.measurer, scale, pass_, view);
  detail::Sizing s;
  s.parent_w = view.width;
  s.parent_h = view.height;
  // All four margins, top and bottom included, resolve against the viewport's width.
  const Sides m = detail::resolve_sides(r.style.margin, view.width, scale, false);
  s.avail_w = std::max(0.0f, view.width - m.left - m.right);
  s.avail_h = std::max(0.0f, view.height - m.top - m.bottom);
  const Size size = pass.compute(root, s, detail::Pass::Measure);
  // The measured size is fixed as known before placing, so the second run arranges the children
  // inside the size the first one found.
  s.known_w = size.width;
  s.known_h = size.height;
  pass.compute(root, s, detail::Pass::Place);

  // A root is placed in the viewport like an absolute node without static
  // position: by its offsets, else at its margin.
  const float left = detail::resolve(r.style.left, view.width, scale);
  const float right = detail::resolve(r.style.right, view.width, scale);
  const float top = detail::resolve(r.style.top, view.height, scale);
  const float bottom = detail::resolve(r.style.bottom, view.height, scale);
  NodeState& rs = states_[root];
  rs.margin = m;
  // Left wins when both offsets are known. With only right known, a viewport of 800, right 10,
  // right margin 5 and width 200 give x = 585.
  rs.x = known(left)    ? left + m.left
         : known(right) ? view.width - right - m.right - size.width
                        : m.left;
  rs.y = known(top)      ? top + m.top
         : known(bottom) ? view.height - bottom - m.bottom - size.height
                         : m.top;
  // The root starts without a clip, so the viewport's edges do not appear in any node's `clip`.
  publish(nodes_, states_, layouts_, root, {0, 0}, {0, 0}, std::nullopt, inverse_scale);
  return {};
}

}  // namespace engine::ui
