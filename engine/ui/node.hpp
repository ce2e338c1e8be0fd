// The components that make an entity a UI node and the resources the layout
// pass reads and writes. `Node` is what the author asks for; `ComputedNode`
// is what the pass wrote, in physical pixels of the target, and only the pass
// writes it (PostUpdate), so systems in Update read the previous frame's
// layout. Roots are nodes whose parent is not a node.
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include <engine/core/draw_values.hpp>
#include <engine/ecs/entity.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/layout.hpp>
#include <engine/ui/style.hpp>

namespace engine::ui {

/// RGBA, 0..1 per channel, straight alpha, drawn as given.
using Color = engine::Color;

/// What the layout pass computed for a node. Lengths are physical pixels of
/// the render target; positions include the visual offsets of the node and
/// its ancestors, so they are where the node is drawn and picked.
struct ComputedNode {
  /// Top-left corner of the border box.
  Point position{};
  /// The border box.
  Size size{};
  /// The border-box size that would show every child without scrolling.
  Size content_size{};
  Sides border{};
  Sides padding{};
  /// The scroll position as the layout applied it: clamped to the
  /// scrollable range on the axes that scroll, 0 elsewhere.
  Point scroll_offset{};
  /// Where ancestors cut the node off; none when no ancestor clips. An axis
  /// no ancestor clips is unbounded.
  std::optional<Rect> clip{};
  /// Drawing and picking order, 0 at the bottom; `kNoStackIndex` when not displayed.
  std::uint32_t stack_index = kNoStackIndex;
  /// Logical pixels per physical pixel.
  float inverse_scale_factor = 1;
  /// Laid out, and neither it nor an ancestor has display none.
  bool displayed = false;
  /// Displayed and visible once the ancestors' visibility is taken into account.
  bool visible = false;
  /// The render layer of the node's root.
  std::uint32_t render_layer = 0;

  /// The border box on the target.
  Rect rect() const { return {position, {position.x + size.width, position.y + size.height}}; }
  /// The border box without the border.
  Rect padding_rect() const {
    return {{position.x + border.left, position.y + border.top},
            {position.x + size.width - border.right, position.y + size.height - border.bottom}};
  }
  /// The padding box without the padding.
  Rect content_rect() const {
    const Rect p = padding_rect();
    return {{p.min.x + padding.left, p.min.y + padding.top},
            {p.max.x - padding.right, p.max.y - padding.bottom}};
  }
  Point center() const { return {position.x + size.width / 2, position.y + size.height / 2}; }
  /// Whether a point of the target lies on the node as drawn: inside the
  /// border box and inside the clip.
  bool contains(Point p) const { return rect().contains(p) && (!clip || clip->contains(p)); }

  friend bool operator==(const ComputedNode&, const ComputedNode&) = default;
};

/// A UI node. Inserting it also inserts `ComputedNode`.
struct Node {
  Style style{};
  /// Hidden nodes keep their place in the layout but are neither drawn nor
  /// picked; `Inherited` follows the parent node.
  Visibility visibility = Visibility::Inherited;
  /// Logical pixels. Stored as given and clamped only by the layout, so a
  /// huge value keeps showing the end as the content grows.
  Point scroll_position{};

  using Required = std::tuple<ComputedNode>;
};

/// Order among siblings; higher draws above. Takes precedence over `style.z_index`.
struct ZIndex {
  std::int32_t value = 0;
  friend bool operator==(const ZIndex&, const ZIndex&) = default;
};

/// Lifts the node and its subtree out of the tree's order into the global
/// one (roots count as 0). Takes precedence over `style.global_z_index`;
/// removing it puts the node back in its parent's order.
struct GlobalZIndex {
  std::int32_t value = 0;
  friend bool operator==(const GlobalZIndex&, const GlobalZIndex&) = default;
};

/// A shift applied after layout to the node and everything under it, in
/// logical pixels or percent of the node's own size. Moves drawing and
/// picking, never the layout of other nodes.
struct VisualOffset {
  Length x = Length::px(0);
  Length y = Length::px(0);
  friend bool operator==(const VisualOffset&, const VisualOffset&) = default;
};

/// The render layer of a root's whole tree (read on roots only).
struct UiRenderLayer {
  std::uint32_t layer = 0;
  friend bool operator==(const UiRenderLayer&, const UiRenderLayer&) = default;
};

/// The target the roots are laid out in: the primary window's size in
/// logical pixels and its scale factor. The window plugin keeps it current.
struct UiViewport {
  Size logical{1280, 720};
  /// Physical pixels per logical pixel.
  float scale_factor = 1;

  Size physical() const { return {logical.width * scale_factor, logical.height * scale_factor}; }
  friend bool operator==(const UiViewport&, const UiViewport&) = default;
};

/// The displayed nodes from the bottom of the stack to the top, as the last
/// layout pass ordered them (the order of `ComputedNode::stack_index`).
struct UiStack {
  std::vector<Entity> order{};
};

}  // namespace engine::ui
