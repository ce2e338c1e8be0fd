// Internals shared by the layout's source files: the per-node record, the
// scratch buffers reused from pass to pass, and the pass that sizes and places
// nodes. Sizes here are unrounded floats; NaN means "not known yet" and
// infinity means "no limit". Not part of the engine's public surface.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <engine/ui/layout.hpp>

namespace engine::ui::detail {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Float sums that should match (a line that exactly fits its container)
// may differ in the last bits; this much slack keeps them matching.
inline constexpr float kSlack = 0.01f;

inline bool known(float v) { return !std::isnan(v); }

enum class Content : std::uint8_t { None, Text, Image };

/// What a parent asks of a child. Sizes are border-box sizes.
struct Sizing {
  /// Sizes the parent has decided (NaN: the child decides).
  float known_w = kNaN;
  float known_h = kNaN;
  /// Room the child may take (infinity: unbounded; 0: as small as it can be).
  float avail_w = kInf;
  float avail_h = kInf;
  /// The containing block's content size, the base of percentages (NaN: indefinite).
  float parent_w = kNaN;
  float parent_h = kNaN;
  /// Size from content alone on this axis, ignoring the node's own width or
  /// height (how small its content lets it be).
  bool content_w = false;
  bool content_h = false;
  std::uint16_t unused = 0;  // keeps every byte defined for the cache's byte comparison
};

/// One remembered answer to a sizing question within a pass.
struct CacheEntry {
  Sizing key;
  Size result;
  float floor_h = 0;  // padding plus border height, for answers given a height
};

/// What the tree holds for a node: its style, links and content.
struct NodeData {
  Style style;
  NodeId parent = kNoNode;
  NodeId first_child = kNoNode;
  NodeId last_child = kNoNode;
  NodeId next_sibling = kNoNode;

  Content content = Content::None;
  std::string text;
  TextStyle text_style;
  Size image_size;
  Point scroll;  // logical pixels, as stored
};

/// What a pass works on for a node, kept apart from the tree data so the
/// pass walks a compact array.
struct NodeState {
  // Sizing answers of the current pass (valid while cache_pass matches).
  std::uint32_t cache_pass = 0;
  std::uint8_t cache_count = 0;
  std::uint8_t cache_next = 0;
  std::array<CacheEntry, 4> cache{};

  // The text's size without a width limit, once measured in this pass.
  std::uint32_t natural_pass = 0;
  Size natural;

  // Placement of the current pass, relative to the parent's border box.
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  Sides margin;
  Sides padding;
  Sides border;
  Size content_size;
  Point scroll_offset;
};

/// One in-flow child of a flex container while it is laid out.
struct FlexItem {
  NodeId id = kNoNode;
  Sides margin;
  float margin_main = 0;
  float margin_cross = 0;
  float pb_main = 0;
  float pb_cross = 0;
  float style_main = kNaN;
  float style_cross = kNaN;
  float min_main = 0;
  float max_main = kInf;
  float min_cross = 0;
  float max_cross = kInf;
  float measure_cross = kNaN;  // cross size to measure with (NaN: none)
  float room_cross = kInf;     // cross room to measure in
  float grow = 0;
  float shrink = 0;
  float basis = 0;
  float hyp = 0;
  float target = 0;
  float cross = 0;
  float main_pos = 0;
  float cross_pos = 0;
  AlignItems align = AlignItems::Stretch;
  bool stretch = false;
  bool min_pending = false;  // min_main may still rise to the content's minimum
  bool frozen = false;
  std::int8_t violation = 0;
};

struct FlexLine {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  float cross = 0;
  float offset = 0;
};

/// A flex container while it is laid out: its axes, its inner sizes as the
/// phases settle them, and the ranges its items and lines take in the scratch
/// buffers.
struct FlexContainer {
  const Style* style = nullptr;
  bool row = true;
  bool reverse = false;
  bool wrap = false;
  /// The inner sizes the parent's question gave (NaN: open). Items resolve
  /// their percentages against these, not against the settled sizes.
  float inner_w = kNaN;
  float inner_h = kNaN;
  /// The inner sizes along and across the main axis (NaN until settled).
  float inner_main = kNaN;
  float inner_cross = kNaN;
  /// The room the container may take where its inner size is open.
  float room_main = kInf;
  float room_cross = kInf;
  float pb_main = 0;
  float pb_cross = 0;
  float gap_main = 0;
  float gap_cross = 0;
  std::uint32_t first = 0;  // items [first, last)
  std::uint32_t last = 0;
  std::size_t line_first = 0;  // lines [line_first, line_last)
  std::size_t line_last = 0;

  std::uint32_t count() const { return last - first; }
  std::size_t line_count() const { return line_last - line_first; }
};

/// A grid container while it is laid out: its inner sizes as the phases
/// settle them, and where its items' ids and its tracks lie in the scratch
/// buffers (sizes of the columns, then the rows, then their offsets).
struct GridContainer {
  const Style* style = nullptr;
  float inner_w = kNaN;
  float inner_h = kNaN;
  float room_w = kInf;
  float room_h = kInf;
  float col_gap = 0;
  float row_gap = 0;
  std::size_t first = 0;  // items' ids [first, first + count)
  std::size_t count = 0;
  std::size_t ncols = 1;
  std::size_t nrows = 0;
  std::size_t col0 = 0;  // tracks: column sizes, row sizes, column offsets, row offsets
  std::size_t row0 = 0;
  std::size_t col_off0 = 0;
  std::size_t row_off0 = 0;
  /// The tracks' extent with their gaps.
  float grid_w = 0;
  float grid_h = 0;
  bool any_auto_row = false;
};

/// Buffers reused by every pass so that a frame's layout allocates nothing
/// once they have grown. Each container appends its own range and trims it on
/// return; the ranges alive at once belong to one chain of ancestors, so their
/// total never exceeds the node count the buffers are reserved for and
/// references into them stay valid while children are laid out.
struct Scratch {
  std::vector<FlexItem> items;
  std::vector<FlexLine> lines;
  std::vector<NodeId> ids;
  std::vector<float> tracks;  // may outgrow the reservation: index it, never hold references
  std::vector<NodeId> stack;
  struct StackRoot {
    NodeId id;
    std::int32_t global;
    std::int32_t local;
  };
  std::vector<StackRoot> stack_roots;
};

/// Trims a scratch buffer back to the size it had when the mark was made.
template <class T>
struct ScratchMark {
  explicit ScratchMark(std::vector<T>& b) : buffer(b), size(b.size()) {}
  ScratchMark(const ScratchMark&) = delete;
  ScratchMark& operator=(const ScratchMark&) = delete;
  ~ScratchMark() { buffer.resize(size); }

  std::vector<T>& buffer;
  std::size_t size;
};

enum class Pass : std::uint8_t { Measure, Place };

/// The node's own box as far as its parent's question decides it.
struct Box {
  Sides padding;
  Sides border;
  float pb_w = 0;
  float pb_h = 0;
  float w = kNaN;
  float h = kNaN;
  float min_w = kNaN;
  float min_h = kNaN;
  float max_w = kNaN;
  float max_h = kNaN;
};

/// Resolves a style length to physical pixels; NaN when it does not resolve
/// (auto, fit-content, a percentage of an indefinite base, or a value that is
/// not finite at this scale).
inline float resolve(Length l, float base, float scale) {
  float v = kNaN;
  switch (l.kind) {
    case Length::Kind::Px: v = l.value * scale; break;
    case Length::Kind::Percent: v = l.value / 100.0f * base; break;
    case Length::Kind::Auto:
    case Length::Kind::FitContent: break;
  }
  // A value that overflows at this scale, or a percentage of an unknown
  // base, behaves as if it had not been set.
  return std::isfinite(v) ? v : kNaN;
}

/// As `resolve`, with 0 for what does not resolve (margins, offsets).
inline float resolve_or_zero(Length l, float base, float scale) {
  const float v = resolve(l, base, scale);
  return known(v) ? v : 0.0f;
}

/// Clamps `v` into [lo, hi]; NaN bounds are absent, the lower bound wins, NaN stays NaN.
inline float clamp_size(float v, float lo, float hi) {
  if (!known(v)) return v;
  if (known(hi)) v = std::min(v, hi);
  if (known(lo)) v = std::max(v, lo);
  return v;
}

/// Resolves four sides; padding and border pass `non_negative`.
inline Sides resolve_sides(const Edges& e, float base, float scale, bool non_negative) {
  // Most nodes set none of their edges; skip the resolving for them.
  if (e.left.kind == Length::Kind::Auto && e.right.kind == Length::Kind::Auto &&
      e.top.kind == Length::Kind::Auto && e.bottom.kind == Length::Kind::Auto) {
    return {};
  }
  Sides s{resolve_or_zero(e.left, base, scale), resolve_or_zero(e.right, base, scale),
          resolve_or_zero(e.top, base, scale), resolve_or_zero(e.bottom, base, scale)};
  if (non_negative) {
    s.left = std::max(0.0f, s.left);
    s.right = std::max(0.0f, s.right);
    s.top = std::max(0.0f, s.top);
    s.bottom = std::max(0.0f, s.bottom);
  }
  return s;
}

/// Leading space and space between neighbours when `n` boxes share `free`
/// extra room along a line with gaps of `gap`.
struct Spread {
  float lead = 0;
  float between = 0;
};
Spread distribute(JustifyContent j, float free, std::size_t n, float gap);

/// The child's own alignment, or its parent's `align_items` for `AlignSelf::Auto`.
AlignItems alignment(const Style& parent, const Style& child);

/// One layout of one root.
class LayoutPass {
 public:
  LayoutPass(const std::vector<NodeData>& nodes, std::vector<NodeState>& states, Scratch& scratch,
             TextMeasurer& measurer, float scale, std::uint32_t pass, Size viewport);

  /// Answers `s` for `id`: its border-box size. `Pass::Place` also places
  /// its descendants; the node's own position is set by its parent.
  Size compute(NodeId id, const Sizing& s, Pass pass);

 private:
  Box resolve_box(const NodeData& n, const Sizing& s) const;
  Size leaf(const NodeData& n, NodeState& ns, const Sizing& s, const Box& b);
  Size flex(NodeId id, const Sizing& s, const Box& b, Pass pass);
  Size grid(NodeId id, const Sizing& s, const Box& b, Pass pass);

  // The phases of a flex container, in order.
  FlexContainer flex_container(const Style& st, const Sizing& s, const Box& b) const;
  /// Appends an item for every in-flow child.
  void collect_items(NodeId id, FlexContainer& f);
  /// The main size of a container whose parent left it open.
  float open_main_size(const FlexContainer& f, const Box& b);
  /// Breaks the items into lines (one line unless the container wraps).
  void break_lines(FlexContainer& f);
  /// The items' cross sizes, measured at their final main size.
  void measure_cross(const FlexContainer& f);
  /// The lines' cross sizes and, when open, the container's; gives the
  /// cross extent of the lines with their gaps.
  float size_lines(FlexContainer& f, const Box& b);
  /// Shares the cross room among the lines and stretches the items to theirs.
  void align_lines(const FlexContainer& f, float lines_extent);
  /// Positions the items along and across each line.
  void position_items(const FlexContainer& f);
  /// Lays the items out at their positions inside the border box (w, h).
  void place_items(const FlexContainer& f, const Box& b, float w, float h);

  // The phases of a grid container, in order.
  GridContainer grid_container(NodeId id, const Sizing& s, const Box& b);
  void size_columns(GridContainer& g, const Box& b);
  void size_rows(GridContainer& g, const Box& b);
  /// Gives the fr tracks of `templ` [0, n), stored from `base`, their share of `free`.
  void share_fractions(const std::vector<GridTrack>& templ, std::size_t base, std::size_t n,
                       float free, float fr_sum);
  /// Track offsets: columns spread by `justify_content`, rows by `align_content`.
  void offset_tracks(GridContainer& g);
  void place_cells(const GridContainer& g, const Box& b);

  /// Fills a fresh flex item for `child`: resolved sizes, limits and flex base size.
  /// `room_cross` is the container's inner cross size where known, else the
  /// room it has.
  void make_item(FlexItem& it, NodeId child, const Style& parent, bool row, float inner_w,
                 float inner_h, float room_cross);
  /// Raises an automatic minimum to the item's smallest content size.
  void ensure_min(FlexItem& it, bool row, float inner_w, float inner_h);
  /// Grows or shrinks the items [begin, end) of one line to fill `inner_main`.
  void resolve_flexible(std::uint32_t begin, std::uint32_t end, float inner_main, float gap,
                        bool row, float inner_w, float inner_h);

  /// Places the absolutely positioned children of a node of border-box size (w, h).
  void place_absolute(NodeId id, const Box& b, float w, float h);
  /// Content size, scroll offset and the scroll shift of the children.
  void finish_container(NodeId id, const Box& b, float w, float h);
  /// Shifts an in-flow child by its relative offsets (percentages of (base_w, base_h)).
  void apply_relative(NodeId child, float base_w, float base_h);

  const std::vector<NodeData>& nodes_;
  std::vector<NodeState>& states_;
  Scratch& scratch_;
  TextMeasurer& measurer_;
  float scale_;
  std::uint32_t pass_;
  // No text shows more than fits the window, so none is measured further.
  Size viewport_;
};

}  // namespace engine::ui::detail
