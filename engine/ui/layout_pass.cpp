/*
 * Sizes nodes by recursion and records where they lie. Every question goes through compute, which
 * drops what the node ignores, tries the node's cached answers, resolves its box and hands what is
 * still open to the leaf, flex or grid code. In compute only a Place call writes a node's size and
 * edges to its state; its x and y come from whoever places it. finish_container reads the
 * children's positions and then shifts them by the scroll offset, so it has to run once, after
 * they are all set.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <engine/ui/layout_internal.hpp>

namespace engine::ui::detail {
namespace {

// Cached questions match bit for bit, so an unknown size (NaN) matches itself:
// the same NaN always comes from the same constant, and a NaN that happens to
// differ only costs a miss.
bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool same(const Sizing& a, const Sizing& b) {
  return same_bits(a.known_w, b.known_w) && same_bits(a.known_h, b.known_h) &&
         same_bits(a.avail_w, b.avail_w) && same_bits(a.avail_h, b.avail_h) &&
         same_bits(a.parent_w, b.parent_w) && same_bits(a.parent_h, b.parent_h) &&
         a.content_w == b.content_w && a.content_h == b.content_h;
}

bool is_percent(const Length& l) { return l.kind == Length::Kind::Percent; }

bool any_percent(const Edges& e) {
  return is_percent(e.left) || is_percent(e.right) || is_percent(e.top) || is_percent(e.bottom);
}

// Whether the node's own size reads the containing block's width or height
// (its padding and border refer to the width).
bool reads_parent_w(const Style& st) {
  // Has to name each style length that resolve_box resolves against parent_w: one left out would
  // let questions with different bases share a cached answer. Margins are absent because
  // resolve_box does not read them.
  return is_percent(st.width) || is_percent(st.min_width) || is_percent(st.max_width) ||
         any_percent(st.padding) || any_percent(st.border);
}

bool reads_parent_h(const Style& st) {
  return is_percent(st.height) || is_percent(st.min_height) || is_percent(st.max_height);
}

// Keeps a measurer's answer usable: negative or non-finite lengths become 0.
float sane(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

// The stored scroll position (already in physical pixels) limited to the
// scrollable range; NaN and anything below 0 show the start.
float clamp_scroll(float v, float range) {
  // Content smaller than its box gives a negative range (80 in 100 is -20), which means nothing to
  // scroll.
  range = std::max(0.0f, range);
  if (!(v > 0)) return 0;
  return std::min(v, range);
}

}  // namespace

Spread distribute(JustifyContent j, float free, std::size_t n, float gap) {
  Spread s{0, gap};
  const auto count = static_cast<float>(n);
  switch (j) {
    case JustifyContent::Start: break;
    // Negative `free` gives a negative lead, so boxes that do not fit overflow past the start.
    case JustifyContent::End: s.lead = free; break;
    case JustifyContent::Center: s.lead = free / 2; break;
    // With no room to share, the spacing forms fall back to packing: from the
    // start for space-between, centred for the others (as browsers do).
    case JustifyContent::SpaceBetween:
      // Three boxes with 60 free and a gap of 10 end up 10 + 60 / 2 = 40 apart.
      if (free > 0 && n > 1) s.between += free / (count - 1);
      break;
    case JustifyContent::SpaceAround:
      if (free > 0 && n > 0) {
        // Each box gets half a share on either side: 60 free among three leads with 10 and adds 20
        // between neighbours.
        s.lead = free / count / 2;
        s.between += free / count;
      } else {
        s.lead = free / 2;
      }
      break;
    case JustifyContent::SpaceEvenly:
      if (free > 0) {
        s.lead = free / (count + 1);
        s.between += s.lead;
      } else {
        s.lead = free / 2;
      }
      break;
  }
  return s;
}

AlignItems alignment(const Style& parent, const Style& child) {
  switch (child.align_self) {
    case AlignSelf::Auto: break;
    case AlignSelf::Start: return AlignItems::Start;
    case AlignSelf::Center: return AlignItems::Center;
    case AlignSelf::End: return AlignItems::End;
    case AlignSelf::Stretch: return AlignItems::Stretch;
  }
  return parent.align_items;
}

// Keeps references to the nodes, states, scratch and measurer, so they must outlive the pass
// object. `pass` must differ from the number stored with any outdated answers, or compute would
// take those as current.
LayoutPass::LayoutPass(const std::vector<NodeData>& nodes, std::vector<NodeState>& states,
                       Scratch& scratch, TextMeasurer& measurer, float scale, std::uint32_t pass,
                       Size viewport)
    : nodes_(nodes),
      states_(states),
      scratch_(scratch),
      measurer_(measurer),
      scale_(scale),
      pass_(pass),
      viewport_(viewport) {}

Size LayoutPass::compute(NodeId id, const Sizing& in, Pass pass) {
  const NodeData& n = nodes_[id];
  NodeState& ns = states_[id];
  const bool is_leaf = n.content != Content::None && n.first_child == kNoNode;
  Sizing s = in;
  float given_h = kNaN;
  if (is_leaf) {
    // Content answers from the width limit alone; dropping what it ignores
    // lets more questions share one cached answer. A text's height given by
    // the parent is put back on the answer afterwards for the same reason.
    s.avail_h = kInf;
    if (known(s.known_w) || n.content == Content::Image) s.avail_w = kInf;
    // An aspect ratio can turn the given height into a width, so in that case the height has to
    // stay part of the question.
    if (pass == Pass::Measure && n.content == Content::Text && !n.style.aspect_ratio) {
      given_h = s.known_h;
      s.known_h = kNaN;
    }
  }
  if (pass == Pass::Measure) {
    // A containing block size the node never reads must not tell questions apart.
    if (!reads_parent_w(n.style)) s.parent_w = kNaN;
    if (!reads_parent_h(n.style)) s.parent_h = kNaN;
  }
  // Applies the same floor as resolve_box: a given height of 10 with 16 of padding and border
  // answers 16. The floor is kept in the cache entry because a hit returns before the box is
  // resolved.
  const auto answer = [given_h](Size r, float floor_h) {
    if (known(given_h)) r.height = std::max(given_h, floor_h);
    return r;
  };
  if (pass == Pass::Measure) {
    // Old answers are dropped when a node is first measured in a pass, so starting a pass need not
    // visit every node. Placing skips the cache, as it must run for what it writes.
    if (ns.cache_pass != pass_) {
      ns.cache_pass = pass_;
      ns.cache_count = 0;
      ns.cache_next = 0;
    }
    for (std::uint8_t i = 0; i < ns.cache_count; ++i) {
      if (same(ns.cache[i].key, s)) return answer(ns.cache[i].result, ns.cache[i].floor_h);
    }
  }

  const Box b = resolve_box(n, s);
  // A size the style or the parent already fixes needs no look at the content.
  if (pass == Pass::Measure && known(b.w) && known(b.h)) return answer({b.w, b.h}, b.pb_h);
  Size r;
  if (is_leaf) {
    r = leaf(n, ns, s, b);
  } else if (n.style.display == Display::Grid) {
    r = grid(id, s, b, pass);
  } else {
    r = flex(id, s, b, pass);
  }

  if (pass == Pass::Measure) {
    // The key is the stripped question, since lookups strip theirs first too. The slots form a
    // ring: cache_next runs 0, 1, 2, 3, 0, so a fifth answer replaces the oldest while cache_count
    // stays at 4.
    ns.cache[ns.cache_next] = CacheEntry{s, r, b.pb_h};
    ns.cache_next = static_cast<std::uint8_t>((ns.cache_next + 1) % ns.cache.size());
    ns.cache_count =
        static_cast<std::uint8_t>(std::min<std::size_t>(ns.cache_count + 1u, ns.cache.size()));
  } else {
    ns.w = r.width;
    ns.h = r.height;
    ns.padding = b.padding;
    ns.border = b.border;
    // A leaf has nothing to scroll: its content is its own box, and clearing the offset removes
    // one left by an earlier pass. finish_container sets these fields for containers.
    if (is_leaf) {
      ns.content_size = r;
      ns.scroll_offset = {};
    }
  }
  return answer(r, b.pb_h);
}

Box LayoutPass::resolve_box(const NodeData& n, const Sizing& s) const {
  const Style& st = n.style;
  Box b;
  b.padding = resolve_sides(st.padding, s.parent_w, scale_, true);
  b.border = resolve_sides(st.border, s.parent_w, scale_, true);
  b.pb_w = b.padding.left + b.padding.right + b.border.left + b.border.right;
  b.pb_h = b.padding.top + b.padding.bottom + b.border.top + b.border.bottom;
  // A negative bound becomes 0, while an unresolved one stays NaN and so does not limit anything.
  const auto bound = [&](Length l, float base) {
    const float v = resolve(l, base, scale_);
    return known(v) ? std::max(0.0f, v) : v;
  };
  b.min_w = bound(st.min_width, s.parent_w);
  b.max_w = bound(st.max_width, s.parent_w);
  b.min_h = bound(st.min_height, s.parent_h);
  b.max_h = bound(st.max_height, s.parent_h);
  // A content question ignores only the width or height itself; the minimum and maximum still
  // apply.
  const Length width = s.content_w ? Length::automatic() : st.width;
  const Length height = s.content_h ? Length::automatic() : st.height;
  // A size from the parent is taken without clamping, so the parent must already have applied the
  // child's limits, as place_absolute does.
  b.w = known(s.known_w) ? s.known_w
                         : clamp_size(resolve(width, s.parent_w, scale_), b.min_w, b.max_w);
  b.h = known(s.known_h) ? s.known_h
                         : clamp_size(resolve(height, s.parent_h, scale_), b.min_h, b.max_h);
  // The ratio is width over height and only fills in one missing side. A width of 200 at ratio 2
  // gives a height of 100; a maximum height of 80 cuts that to 80 and leaves the width at 200.
  if (st.aspect_ratio && std::isfinite(*st.aspect_ratio) && *st.aspect_ratio > 0) {
    const float ratio = *st.aspect_ratio;
    if (known(b.w) && !known(b.h)) {
      b.h = clamp_size(b.w / ratio, b.min_h, b.max_h);
    } else if (known(b.h) && !known(b.w)) {
      b.w = clamp_size(b.h * ratio, b.min_w, b.max_w);
    }
  }
  // Comes last so that padding and border win over a maximum or a smaller size given by the
  // parent.
  if (known(b.w)) b.w = std::max(b.w, b.pb_w);
  if (known(b.h)) b.h = std::max(b.h, b.pb_h);
  return b;
}

Size LayoutPass::leaf(const NodeData& n, NodeState& ns, const Sizing& s, const Box& b) {
  float w = b.w;
  float h = b.h;
  if (known(w) && known(h)) return {w, h};
  Size content;
  if (n.content == Content::Text) {
    // The limit is for the text alone: 300 available, a maximum of 200 and 20 of padding and
    // border leave 180. Without any bound it stays infinite, which is what the test for the
    // natural size below relies on.
    float limit = known(w) ? w : std::min(s.avail_w, known(b.max_w) ? b.max_w : kInf);
    limit = std::max(0.0f, limit - b.pb_w);
    if (ns.natural_pass == pass_ && limit >= ns.natural.width) {
      // Room for every natural line: the text sets the same way as unlimited.
      content = ns.natural;
    } else {
      TextStyle style = n.text_style;
      if (viewport_.width > 0) style.visible.width = viewport_.width;
      if (viewport_.height > 0) style.visible.height = viewport_.height;
      const Size m = measurer_.measure(n.text, style, limit, scale_);
      content = {sane(m.width), sane(m.height)};
      // Only an unlimited measurement gives the natural size. With a natural width of 120, a later
      // limit of 180 reuses it and a limit of 100 measures again.
      if (limit == kInf) {
        ns.natural = content;
        ns.natural_pass = pass_;
      }
    }
  } else {
    const float nw = sane(n.image_size.width * scale_);
    const float nh = sane(n.image_size.height * scale_);
    // One fixed side sets the other in proportion: a 200 by 100 image in a box 120 wide with 20 of
    // padding and border shows at 100 by 50. The checks against 0 keep the division defined.
    if (known(w) && nw > 0) {
      content = {w - b.pb_w, (w - b.pb_w) * nh / nw};
    } else if (known(h) && nh > 0) {
      content = {(h - b.pb_h) * nw / nh, h - b.pb_h};
    } else {
      content = {nw, nh};
    }
  }
  if (!known(w)) w = std::max(clamp_size(content.width + b.pb_w, b.min_w, b.max_w), b.pb_w);
  if (!known(h)) h = std::max(clamp_size(content.height + b.pb_h, b.min_h, b.max_h), b.pb_h);
  return {w, h};
}

void LayoutPass::place_absolute(NodeId id, const Box& b, float w, float h) {
  const Style& st = nodes_[id].style;
  // Offsets and percentages refer to the box inside the border, padding included; the padding is
  // taken off only for the static position below.
  const float cb_w = std::max(0.0f, w - b.border.left - b.border.right);
  const float cb_h = std::max(0.0f, h - b.border.top - b.border.bottom);
  const bool grid = st.display == Display::Grid;
  const bool row =
      st.flex_direction == FlexDirection::Row || st.flex_direction == FlexDirection::RowReverse;
  const bool reverse = st.flex_direction == FlexDirection::RowReverse ||
                       st.flex_direction == FlexDirection::ColumnReverse;

  for (NodeId c = nodes_[id].first_child; c != kNoNode; c = nodes_[c].next_sibling) {
    const Style& cs = nodes_[c].style;
    if (cs.display == Display::None || cs.position_type != PositionType::Absolute) continue;
    const Sides m = resolve_sides(cs.margin, cb_w, scale_, false);
    const float l = resolve(cs.left, cb_w, scale_);
    const float r = resolve(cs.right, cb_w, scale_);
    const float t = resolve(cs.top, cb_h, scale_);
    const float bo = resolve(cs.bottom, cb_h, scale_);

    Sizing q;
    q.parent_w = cb_w;
    q.parent_h = cb_h;
    // An auto size with both offsets set spans the room between them.
    if (cs.width.kind == Length::Kind::Auto && known(l) && known(r)) {
      // In a block 300 wide, offsets of 10 and 20 with margins of 5 each side leave 260. The
      // result may be negative when the offsets exceed the block; resolve_box then raises it to
      // the child's padding plus border.
      q.known_w = clamp_size(cb_w - l - r - m.left - m.right, resolve(cs.min_width, cb_w, scale_),
                             resolve(cs.max_width, cb_w, scale_));
    }
    if (cs.height.kind == Length::Kind::Auto && known(t) && known(bo)) {
      q.known_h = clamp_size(cb_h - t - bo - m.top - m.bottom, resolve(cs.min_height, cb_h, scale_),
                             resolve(cs.max_height, cb_h, scale_));
    }
    q.avail_w = std::max(0.0f, cb_w - (known(l) ? l : 0) - (known(r) ? r : 0) - m.left - m.right);
    q.avail_h = std::max(0.0f, cb_h - (known(t) ? t : 0) - (known(bo) ? bo : 0) - m.top - m.bottom);
    // Measuring settles the sides left open; the second call gets both as known sizes and places
    // the child's descendants within them.
    const Size size = compute(c, q, Pass::Measure);
    q.known_w = size.width;
    q.known_h = size.height;
    compute(c, q, Pass::Place);

    // Without offsets on an axis a child sits where it would as the only
    // item of its parent (the start, for grids).
    const float content_w = cb_w - b.padding.left - b.padding.right;
    const float content_h = cb_h - b.padding.top - b.padding.bottom;
    const float free_w = content_w - size.width - m.left - m.right;
    const float free_h = content_h - size.height - m.top - m.bottom;
    float static_x = 0;
    float static_y = 0;
    if (!grid) {
      // For a single box space-between packs to the start, while space-around and space-evenly
      // both centre it: 60 free leads with 30.
      const Spread main = distribute(st.justify_content, row ? free_w : free_h, 1, 0);
      // A reversed axis counts from the far end, so a start-justified child with 60 free sits at
      // 60.
      const float main_offset = reverse ? (row ? free_w : free_h) - main.lead : main.lead;
      const AlignItems align = alignment(st, cs);
      const float cross_free = row ? free_h : free_w;
      const float cross_offset = align == AlignItems::Center ? cross_free / 2
                                 : align == AlignItems::End  ? cross_free
                                                             : 0.0f;
      static_x = row ? main_offset : cross_offset;
      static_y = row ? cross_offset : main_offset;
    }

    NodeState& child = states_[c];
    child.margin = m;
    // Left wins when both offsets are set. Positions are relative to the parent's border box,
    // hence the border added in each case.
    child.x = known(l)   ? b.border.left + l + m.left
              : known(r) ? b.border.left + cb_w - r - m.right - size.width
                         : b.border.left + b.padding.left + m.left + static_x;
    child.y = known(t)    ? b.border.top + t + m.top
              : known(bo) ? b.border.top + cb_h - bo - m.bottom - size.height
                          : b.border.top + b.padding.top + m.top + static_y;
  }
}

// Adds to the position already stored, so that must be set first; siblings do not move. Left wins
// over right, and a right offset of 10 moves the child 10 to the left.
void LayoutPass::apply_relative(NodeId id, float base_w, float base_h) {
  const Style& cs = nodes_[id].style;
  NodeState& child = states_[id];
  const float l = resolve(cs.left, base_w, scale_);
  const float r = resolve(cs.right, base_w, scale_);
  const float t = resolve(cs.top, base_h, scale_);
  const float b = resolve(cs.bottom, base_h, scale_);
  child.x += known(l) ? l : (known(r) ? -r : 0.0f);
  child.y += known(t) ? t : (known(b) ? -b : 0.0f);
}

void LayoutPass::finish_container(NodeId id, const Box& b, float w, float h) {
  const NodeData& n = nodes_[id];
  NodeState& ns = states_[id];
  bool any = false;
  float right = 0;
  float bottom = 0;
  for (NodeId c = n.first_child; c != kNoNode; c = nodes_[c].next_sibling) {
    if (nodes_[c].style.display == Display::None) continue;
    const NodeState& child = states_[c];
    any = true;
    right = std::max(right, child.x + child.w + child.margin.right);
    bottom = std::max(bottom, child.y + child.h + child.margin.bottom);
  }
  // Measured from the border box edge like `w`, so the difference is the scroll range: a child
  // ending at 280 plus 20 of right padding and border gives 300, or a range of 100 in a box 200
  // wide. Without children the range is 0.
  ns.content_size = any ? Size{std::max(b.pb_w, right + b.padding.right + b.border.right),
                               std::max(b.pb_h, bottom + b.padding.bottom + b.border.bottom)}
                        : Size{w, h};
  Point offset;
  if (n.style.overflow.x == OverflowAxis::Scroll) {
    offset.x = clamp_scroll(n.scroll.x * scale_, ns.content_size.width - w);
  }
  if (n.style.overflow.y == OverflowAxis::Scroll) {
    offset.y = clamp_scroll(n.scroll.y * scale_, ns.content_size.height - h);
  }
  ns.scroll_offset = offset;
  if (offset.x == 0 && offset.y == 0) return;
  // Runs after content_size is taken, so scrolling does not change the range it is limited by.
  // Absolutely positioned children move too.
  for (NodeId c = n.first_child; c != kNoNode; c = nodes_[c].next_sibling) {
    states_[c].x -= offset.x;
    states_[c].y -= offset.y;
  }
}

}  // namespace engine::ui::detail
