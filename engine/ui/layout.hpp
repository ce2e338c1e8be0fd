// The UI layout tree: nodes with a `Style`, optional text or image content and
// a stored scroll position; it computes each node's rectangle (flex and grid),
// content size, clamped scroll offset and clip rectangle, a stacking order for
// drawing and picking, and answers which nodes lie under a point.
// Results are whole physical pixels: absolute edges are rounded (halves up) and
// sizes are the distance between rounded edges, so neighbours never gap or overlap.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <engine/ui/layout_types.hpp>
#include <engine/ui/measure.hpp>
#include <engine/ui/style.hpp>

namespace engine::ui {

namespace detail {
struct NodeData;
struct NodeState;
struct Scratch;
}  // namespace detail

/// The stack index of a node that is not drawn (display none, or not yet stacked).
inline constexpr std::uint32_t kNoStackIndex = UINT32_MAX;

/// What the layout computed for one node. Lengths are physical pixels.
struct NodeLayout {
  /// Top-left corner of the border box relative to the parent's, after the
  /// parent's scroll offset.
  Point position;
  /// Top-left corner of the border box in the coordinates of the root's target.
  Point absolute_position;
  /// The border box.
  Size size;
  /// The border box without the border.
  Size padding_box;
  /// The padding box without the padding.
  Size content_box;
  Sides border;
  Sides padding;
  Sides margin;
  /// The border-box size that would show every child without scrolling: from
  /// the node's top-left corner to the far margin edges of its children, plus
  /// end padding and border. Smaller than `size` when the children leave room;
  /// a node without children reports its own size.
  Size content_size;
  /// The stored scroll position clamped to [0, content_size - size] on the
  /// axes that scroll (0 elsewhere); children are moved up and left by it.
  /// Not rounded.
  Point scroll_offset;
  /// The intersection of the padding boxes of the ancestors that clip, in the
  /// root's target; none when no ancestor clips. An axis no ancestor clips
  /// is unbounded.
  std::optional<Rect> clip;
  /// Logical pixels per physical pixel (1 / scale factor).
  float inverse_scale_factor = 1;
  /// Drawing and picking order: 0 is the bottom; see `LayoutTree::compute_stacking`.
  std::uint32_t stack_index = kNoStackIndex;
  /// False for nodes with display none, the descendants of such a node, and
  /// nodes whose root has not been laid out.
  bool displayed = false;
};

/// The target a root is laid out for.
struct LayoutContext {
  /// The render target in physical pixels: the containing block of the root.
  Size viewport;
  /// Physical pixels per logical pixel.
  float scale_factor = 1;
  TextMeasurer& measurer;
};

/// Faults of tree building and layout calls. Each has one fixed message.
enum class LayoutError : std::uint8_t {
  UnknownNode,
  AlreadyHasParent,
  WouldCycle,
  NotARoot,
  BadScaleFactor,
  BadViewport,
};

/// The fixed message of an error.
std::string_view message(LayoutError error);

/// A tree of UI nodes and their computed layout. Node ids are indices given
/// out in creation order and stay valid until `clear`.
class LayoutTree {
 public:
  LayoutTree();
  ~LayoutTree();
  LayoutTree(LayoutTree&&) noexcept;
  LayoutTree& operator=(LayoutTree&&) noexcept;
  LayoutTree(const LayoutTree&) = delete;
  LayoutTree& operator=(const LayoutTree&) = delete;

  /// A new node without a parent (a root until attached).
  NodeId create(Style style = {});
  /// Makes `child`, which must have no parent yet, the last child of `parent`.
  std::expected<void, LayoutError> append_child(NodeId parent, NodeId child);
  std::expected<void, LayoutError> set_style(NodeId node, Style style);
  /// Gives the node text content. Content sizes a node only while it has no
  /// children; a node with children is laid out as a container.
  std::expected<void, LayoutError> set_text(NodeId node, std::string text, TextStyle style);
  /// Gives the node image content of this natural size in logical pixels.
  /// With one side fixed by the layout the other follows the image's proportions.
  std::expected<void, LayoutError> set_image(NodeId node, Size natural_size);
  /// The scroll position in logical pixels. It is stored as given (a huge
  /// value means "the end") and clamped only in the computed `scroll_offset`.
  std::expected<void, LayoutError> set_scroll_position(NodeId node, Point logical);
  /// Removes every node; ids start again at 0.
  void clear();

  std::size_t size() const;
  /// Grows with every change of what the layout reads: nodes created or
  /// attached, and styles, contents or scroll positions set to a different
  /// value. Setting a value a node already has leaves it, so a caller can
  /// tell when laying out again would give the same result.
  std::uint64_t revision() const { return revision_; }
  /// Null for an unknown id.
  const Style* style(NodeId node) const;
  /// The parent, or `kNoNode` for a root or an unknown id.
  NodeId parent(NodeId node) const;

  /// Lays out the tree under `root`, a node without a parent. Styles, content
  /// and scroll positions are read as they are now.
  std::expected<void, LayoutError> compute_layout(NodeId root, const LayoutContext& context);

  /// Orders every displayed node for drawing and picking. Stacking roots are
  /// the tree roots and the nodes with a global z-index; they are ordered by
  /// global z-index (roots without one count as 0), then by their own z-index,
  /// then by tree order (roots in creation order, each tree depth first). Within
  /// one, a node comes before its descendants and children are visited by
  /// z-index, ties in child order; a node with a global z-index is left to its
  /// own place in the global order. Depends on styles only, not on layout.
  void compute_stacking();

  /// Null for an unknown id.
  const NodeLayout* layout(NodeId node) const;
  /// Displayed nodes from the bottom of the stack to the top.
  std::span<const NodeId> stack_order() const;

  /// Replaces `out` with the displayed nodes whose border box contains
  /// `point` (physical pixels of the target) and whose clip rectangle, if
  /// any, does too; topmost first. Needs `compute_stacking` and the layout
  /// of the roots concerned.
  void hit_test(Point point, std::vector<NodeId>& out) const;

 private:
  bool valid(NodeId node) const;

  std::vector<detail::NodeData> nodes_;
  std::vector<detail::NodeState> states_;
  std::vector<NodeLayout> layouts_;
  std::unique_ptr<detail::Scratch> scratch_;
  std::vector<NodeId> stack_order_;
  std::uint32_t pass_ = 0;
  std::uint64_t revision_ = 0;
};

}  // namespace engine::ui
