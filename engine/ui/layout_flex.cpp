// Flex containers: items get a base size from their basis, width or content,
// lines break where the main size runs out, free space is shared by grow
// factors (or taken back by shrink factors weighted by base size) with
// min/max limits frozen in rounds, then lines and items are aligned.
#include <algorithm>
#include <cassert>
#include <cmath>

#include <engine/ui/layout_internal.hpp>

namespace engine::ui::detail {
namespace {

float factor(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

bool hides_overflow(OverflowAxis a) {
  return a == OverflowAxis::Hidden || a == OverflowAxis::Scroll;
}

// The question that measures an item's content: the cross size fixed when the
// item has one (or will be stretched to a known line), the main size free up
// to `main_room` (infinity for the content's natural size, 0 for its smallest).
Sizing content_question(const FlexItem& it, bool row, float inner_w, float inner_h,
                        float main_room) {
  Sizing q;
  q.parent_w = inner_w;
  q.parent_h = inner_h;
  if (row) {
    q.known_h = it.measure_cross;
    q.avail_w = main_room;
    q.avail_h = it.room_cross;
  } else {
    q.known_w = it.measure_cross;
    q.avail_h = main_room;
    q.avail_w = it.room_cross;
  }
  return q;
}

}  // namespace

void LayoutPass::make_item(FlexItem& it, NodeId child, const Style& parent, bool row, float inner_w,
                           float inner_h, float room_cross) {
  const Style& cs = nodes_[child].style;
  it.id = child;
  it.margin = resolve_sides(cs.margin, inner_w, scale_, false);
  const float margin_w = it.margin.left + it.margin.right;
  const float margin_h = it.margin.top + it.margin.bottom;
  it.margin_main = row ? margin_w : margin_h;
  it.margin_cross = row ? margin_h : margin_w;

  const Sides pad = resolve_sides(cs.padding, inner_w, scale_, true);
  const Sides bor = resolve_sides(cs.border, inner_w, scale_, true);
  const float pb_w = pad.left + pad.right + bor.left + bor.right;
  const float pb_h = pad.top + pad.bottom + bor.top + bor.bottom;
  it.pb_main = row ? pb_w : pb_h;
  it.pb_cross = row ? pb_h : pb_w;

  const auto bound = [&](Length l, float base) {
    const float v = resolve(l, base, scale_);
    return known(v) ? std::max(0.0f, v) : v;
  };
  const float min_w = bound(cs.min_width, inner_w);
  const float max_w = bound(cs.max_width, inner_w);
  const float min_h = bound(cs.min_height, inner_h);
  const float max_h = bound(cs.max_height, inner_h);
  float w = clamp_size(resolve(cs.width, inner_w, scale_), min_w, max_w);
  float h = clamp_size(resolve(cs.height, inner_h, scale_), min_h, max_h);
  if (cs.aspect_ratio && std::isfinite(*cs.aspect_ratio) && *cs.aspect_ratio > 0) {
    if (known(w) && !known(h)) {
      h = clamp_size(w / *cs.aspect_ratio, min_h, max_h);
    } else if (known(h) && !known(w)) {
      w = clamp_size(h * *cs.aspect_ratio, min_w, max_w);
    }
  }
  it.style_main = row ? w : h;
  it.style_cross = row ? h : w;
  const float min_main = row ? min_w : min_h;
  const float max_main = row ? max_w : max_h;
  const float min_cross = row ? min_h : min_w;
  const float max_cross = row ? max_h : max_w;
  it.min_main = std::max(known(min_main) ? min_main : 0.0f, it.pb_main);
  it.max_main = known(max_main) ? std::max(max_main, it.min_main) : kInf;
  it.min_cross = std::max(known(min_cross) ? min_cross : 0.0f, it.pb_cross);
  it.max_cross = known(max_cross) ? std::max(max_cross, it.min_cross) : kInf;
  // An automatic minimum keeps an item from shrinking below its content,
  // unless the item hides or scrolls what overflows along the main axis.
  const Length& min_len = row ? cs.min_width : cs.min_height;
  it.min_pending =
      min_len.kind == Length::Kind::Auto && !hides_overflow(row ? cs.overflow.x : cs.overflow.y);

  it.grow = factor(cs.flex_grow);
  it.shrink = factor(cs.flex_shrink);
  it.align = alignment(parent, cs);
  const Length& cross_len = row ? cs.height : cs.width;
  it.stretch = it.align == AlignItems::Stretch && !known(it.style_cross) &&
               cross_len.kind != Length::Kind::FitContent;
  const float inner_cross = row ? inner_h : inner_w;
  if (known(it.style_cross)) {
    it.measure_cross = std::max(it.style_cross, it.pb_cross);
  } else if (it.stretch && known(inner_cross)) {
    it.measure_cross = std::max(
        clamp_size(inner_cross - it.margin_cross, it.min_cross, it.max_cross), it.pb_cross);
  }
  it.room_cross = std::max(0.0f, room_cross - it.margin_cross);

  const float inner_main = row ? inner_w : inner_h;
  float basis = resolve(cs.flex_basis, inner_main, scale_);
  const bool from_basis = known(basis);
  if (!known(basis)) basis = it.style_main;
  if (!known(basis)) {
    // The natural (unwrapped) size: the line then shares out what room there is.
    const Size size =
        compute(child, content_question(it, row, inner_w, inner_h, kInf), Pass::Measure);
    basis = row ? size.width : size.height;
  }
  it.basis = std::max(basis, it.pb_main);
  // A basis taken from the content already covers the content's minimum, and
  // an automatic minimum never exceeds a set width; only an explicit basis
  // may fall below it.
  if (from_basis) ensure_min(it, row, inner_w, inner_h);
  it.hyp = clamp_size(it.basis, it.min_main, it.max_main);
}

void LayoutPass::ensure_min(FlexItem& it, bool row, float inner_w, float inner_h) {
  if (!it.min_pending) return;
  it.min_pending = false;
  // Across a row the smallest content is its narrowest wrapping; down a
  // column content is as tall as its width makes it, so the question is the
  // basis one and usually already answered. The node's own size is set aside
  // (when it has one) so that only the content speaks.
  Sizing q = content_question(it, row, inner_w, inner_h, row ? 0.0f : kInf);
  (row ? q.content_w : q.content_h) = known(it.style_main);
  const Size size = compute(it.id, q, Pass::Measure);
  float content = row ? size.width : size.height;
  if (known(it.style_main)) content = std::min(content, it.style_main);
  content = std::min(content, it.max_main);
  it.min_main = std::max(it.min_main, content);
}

void LayoutPass::resolve_flexible(std::uint32_t begin, std::uint32_t end, float inner_main,
                                  float gap, bool row, float inner_w, float inner_h) {
  auto& items = scratch_.items;
  const float gaps = gap * static_cast<float>(end - begin - 1);
  float used = gaps;
  for (std::uint32_t i = begin; i < end; ++i) used += items[i].hyp + items[i].margin_main;
  const bool grow = used < inner_main;

  for (std::uint32_t i = begin; i < end; ++i) {
    FlexItem& it = items[i];
    it.target = it.hyp;
    const float f = grow ? it.grow : it.shrink;
    it.frozen = f == 0 || used == inner_main || (grow ? it.basis > it.hyp : it.basis < it.hyp);
    if (!grow && !it.frozen) ensure_min(it, row, inner_w, inner_h);
  }

  float initial_free = inner_main - gaps;
  for (std::uint32_t i = begin; i < end; ++i) {
    const FlexItem& it = items[i];
    initial_free -= it.margin_main + (it.frozen ? it.target : it.basis);
  }

  // Each round shares the free space among the unfrozen items; items pushed
  // past a limit are clamped, and the side that was violated most freezes.
  for (std::uint32_t round = begin; round <= end; ++round) {
    float free = inner_main - gaps;
    float factors = 0;
    float scaled = 0;
    bool any = false;
    for (std::uint32_t i = begin; i < end; ++i) {
      const FlexItem& it = items[i];
      free -= it.margin_main + (it.frozen ? it.target : it.basis);
      if (it.frozen) continue;
      any = true;
      factors += grow ? it.grow : it.shrink;
      scaled += it.shrink * it.basis;
    }
    if (!any) break;
    // Factors that sum below 1 take only that part of the free space.
    if (factors < 1) {
      const float part = initial_free * factors;
      if (std::abs(part) < std::abs(free)) free = part;
    }
    float violation = 0;
    for (std::uint32_t i = begin; i < end; ++i) {
      FlexItem& it = items[i];
      if (it.frozen) continue;
      float t = it.basis;
      if (grow) {
        if (factors > 0) t += free * it.grow / factors;
      } else if (scaled > 0) {
        t += free * it.shrink * it.basis / scaled;
      }
      const float c = clamp_size(t, it.min_main, it.max_main);
      it.violation = c > t ? 1 : (c < t ? -1 : 0);
      violation += c - t;
      it.target = c;
    }
    for (std::uint32_t i = begin; i < end; ++i) {
      FlexItem& it = items[i];
      if (it.frozen) continue;
      if (std::abs(violation) < 1e-4f || (violation > 0 && it.violation > 0) ||
          (violation < 0 && it.violation < 0)) {
        it.frozen = true;
      }
    }
  }
}

FlexContainer LayoutPass::flex_container(const Style& st, const Sizing& s, const Box& b) const {
  FlexContainer f;
  f.style = &st;
  f.row = st.flex_direction == FlexDirection::Row || st.flex_direction == FlexDirection::RowReverse;
  f.reverse = st.flex_direction == FlexDirection::RowReverse ||
              st.flex_direction == FlexDirection::ColumnReverse;
  f.wrap = st.flex_wrap == FlexWrap::Wrap;

  f.inner_w = known(b.w) ? b.w - b.pb_w : kNaN;
  f.inner_h = known(b.h) ? b.h - b.pb_h : kNaN;
  const auto room = [](float inner, float avail, float max, float pb) {
    if (known(inner)) return inner;
    return std::max(0.0f, std::min(avail, known(max) ? max : kInf) - pb);
  };
  const float room_w = room(f.inner_w, s.avail_w, b.max_w, b.pb_w);
  const float room_h = room(f.inner_h, s.avail_h, b.max_h, b.pb_h);
  f.room_main = f.row ? room_w : room_h;
  f.room_cross = f.row ? room_h : room_w;
  f.inner_main = f.row ? f.inner_w : f.inner_h;
  f.inner_cross = f.row ? f.inner_h : f.inner_w;
  f.pb_main = f.row ? b.pb_w : b.pb_h;
  f.pb_cross = f.row ? b.pb_h : b.pb_w;
  f.gap_main =
      std::max(0.0f, resolve_or_zero(f.row ? st.column_gap : st.row_gap, f.inner_main, scale_));
  f.gap_cross =
      std::max(0.0f, resolve_or_zero(f.row ? st.row_gap : st.column_gap, f.inner_cross, scale_));
  return f;
}

void LayoutPass::collect_items(NodeId id, FlexContainer& f) {
  auto& items = scratch_.items;
  f.first = static_cast<std::uint32_t>(items.size());
  for (NodeId c = nodes_[id].first_child; c != kNoNode; c = nodes_[c].next_sibling) {
    const Style& cs = nodes_[c].style;
    if (cs.display == Display::None || cs.position_type == PositionType::Absolute) continue;
    // The buffers are reserved for every node of the tree, so this reference
    // survives the nested layouts that measuring the item runs.
    assert(items.size() < items.capacity());
    FlexItem& it = items.emplace_back();
    make_item(it, c, *f.style, f.row, f.inner_w, f.inner_h, f.room_cross);
  }
  f.last = static_cast<std::uint32_t>(items.size());
}

// What the items want, but a row keeps within the room it has unless its
// items cannot shrink that far.
float LayoutPass::open_main_size(const FlexContainer& f, const Box& b) {
  auto& items = scratch_.items;
  float size = 0;
  if (f.wrap) {
    // The longest line the room lets the items form.
    float run = 0;
    for (std::uint32_t i = f.first; i < f.last; ++i) {
      const float outer = items[i].hyp + items[i].margin_main;
      if (i > f.first && run + f.gap_main + outer > f.room_main + kSlack) {
        size = std::max(size, run);
        run = outer;
      } else {
        run += (i > f.first ? f.gap_main : 0.0f) + outer;
      }
    }
    size = std::max(size, run);
  } else {
    const float gaps = f.count() > 0 ? f.gap_main * static_cast<float>(f.count() - 1) : 0.0f;
    float sum = gaps;
    for (std::uint32_t i = f.first; i < f.last; ++i) sum += items[i].hyp + items[i].margin_main;
    size = sum;
    // Only widths fit the room; an auto height is its content's height.
    if (f.row && sum > f.room_main) {
      float floor = gaps;
      for (std::uint32_t i = f.first; i < f.last; ++i) {
        FlexItem& it = items[i];
        // An item sized or bounded in percent of this row takes its share
        // of whatever width the row ends up with, so only its content's
        // minimum holds the row open, never its natural width (a long
        // text inside it).
        const Style& cs = nodes_[it.id].style;
        const bool gives_way = it.shrink > 0 || cs.width.kind == Length::Kind::Percent ||
                               cs.max_width.kind == Length::Kind::Percent;
        if (gives_way) ensure_min(it, f.row, f.inner_w, f.inner_h);
        floor += (gives_way ? std::min(it.min_main, it.hyp) : it.hyp) + it.margin_main;
      }
      size = std::min(sum, std::max(f.room_main, floor));
    }
  }
  return std::max(
      0.0f, clamp_size(size + f.pb_main, f.row ? b.min_w : b.min_h, f.row ? b.max_w : b.max_h) -
                f.pb_main);
}

void LayoutPass::break_lines(FlexContainer& f) {
  auto& items = scratch_.items;
  auto& lines = scratch_.lines;
  f.line_first = lines.size();
  if (f.count() == 0) {
    f.line_last = f.line_first;
    return;
  }
  if (f.wrap) {
    FlexLine line{f.first, f.first};
    float run = 0;
    for (std::uint32_t i = f.first; i < f.last; ++i) {
      const float outer = items[i].hyp + items[i].margin_main;
      if (line.end > line.begin && run + f.gap_main + outer > f.inner_main + kSlack) {
        lines.push_back(line);
        line = FlexLine{i, i};
        run = 0;
      }
      run += (line.end > line.begin ? f.gap_main : 0.0f) + outer;
      line.end = i + 1;
    }
    lines.push_back(line);
  } else {
    lines.push_back(FlexLine{f.first, f.last});
  }
  f.line_last = lines.size();
}

// Items that will be stretched to a line whose size is already known keep
// that size and are not measured.
void LayoutPass::measure_cross(const FlexContainer& f) {
  auto& items = scratch_.items;
  const bool cross_fixed = !f.wrap && known(f.inner_cross);
  for (std::uint32_t i = f.first; i < f.last; ++i) {
    FlexItem& it = items[i];
    if (known(it.style_cross)) {
      it.cross = std::max(clamp_size(it.style_cross, it.min_cross, it.max_cross), it.pb_cross);
    } else if (!(it.stretch && cross_fixed)) {
      Sizing q;
      q.parent_w = f.inner_w;
      q.parent_h = f.inner_h;
      (f.row ? q.known_w : q.known_h) = it.target;
      (f.row ? q.avail_w : q.avail_h) = it.target;
      (f.row ? q.avail_h : q.avail_w) = it.room_cross;
      const Size size = compute(it.id, q, Pass::Measure);
      it.cross = f.row ? size.height : size.width;
    }
  }
}

float LayoutPass::size_lines(FlexContainer& f, const Box& b) {
  auto& items = scratch_.items;
  auto& lines = scratch_.lines;
  const bool single = !f.wrap;
  const bool cross_fixed = single && known(f.inner_cross);
  float lines_cross = 0;
  for (std::size_t l = f.line_first; l < f.line_last; ++l) {
    FlexLine& line = lines[l];
    if (cross_fixed) {
      line.cross = f.inner_cross;
    } else {
      line.cross = 0;
      for (std::uint32_t i = line.begin; i < line.end; ++i) {
        line.cross = std::max(line.cross, items[i].cross + items[i].margin_cross);
      }
    }
    lines_cross += line.cross;
  }
  const std::size_t line_count = f.line_count();
  const float gaps_cross = line_count > 0 ? f.gap_cross * static_cast<float>(line_count - 1) : 0.0f;
  if (!known(f.inner_cross)) {
    f.inner_cross =
        std::max(0.0f, clamp_size(lines_cross + gaps_cross + f.pb_cross, f.row ? b.min_h : b.min_w,
                                  f.row ? b.max_h : b.max_w) -
                           f.pb_cross);
    if (single && line_count == 1) lines[f.line_first].cross = f.inner_cross;
  }
  return lines_cross + gaps_cross;
}

// Lines of a wrapping container share the cross room by `align_content`.
void LayoutPass::align_lines(const FlexContainer& f, float lines_extent) {
  auto& items = scratch_.items;
  auto& lines = scratch_.lines;
  float offset = 0;
  float extra = 0;
  if (f.wrap && f.line_count() > 0) {
    const float free = f.inner_cross - lines_extent;
    switch (f.style->align_content) {
      case AlignContent::Start: break;
      case AlignContent::Center: offset = free / 2; break;
      case AlignContent::End: offset = free; break;
      case AlignContent::Stretch:
        if (free > 0) extra = free / static_cast<float>(f.line_count());
        break;
    }
  }
  for (std::size_t l = f.line_first; l < f.line_last; ++l) {
    FlexLine& line = lines[l];
    line.cross += extra;
    line.offset = offset;
    offset += line.cross + f.gap_cross;
    for (std::uint32_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = items[i];
      if (it.stretch) {
        it.cross = std::max(clamp_size(line.cross - it.margin_cross, it.min_cross, it.max_cross),
                            it.pb_cross);
      }
    }
  }
}

void LayoutPass::position_items(const FlexContainer& f) {
  auto& items = scratch_.items;
  const auto& lines = scratch_.lines;
  for (std::size_t l = f.line_first; l < f.line_last; ++l) {
    const FlexLine& line = lines[l];
    const std::size_t n = line.end - line.begin;
    float used = f.gap_main * static_cast<float>(n - 1);
    for (std::uint32_t i = line.begin; i < line.end; ++i) {
      used += items[i].target + items[i].margin_main;
    }
    const Spread spread = distribute(f.style->justify_content, f.inner_main - used, n, f.gap_main);
    float cursor = spread.lead;
    for (std::uint32_t i = line.begin; i < line.end; ++i) {
      FlexItem& it = items[i];
      // Reversed lines run from the far edge: lay them out forwards with the
      // margins swapped, then mirror.
      const float m_start = f.row ? (f.reverse ? it.margin.right : it.margin.left)
                                  : (f.reverse ? it.margin.bottom : it.margin.top);
      const float m_end = it.margin_main - m_start;
      const float pos = cursor + m_start;
      cursor = pos + it.target + m_end + spread.between;
      it.main_pos = f.reverse ? f.inner_main - pos - it.target : pos;

      const float c_start = f.row ? it.margin.top : it.margin.left;
      const float c_free = line.cross - it.cross - it.margin_cross;
      float c = c_start;
      if (it.align == AlignItems::End) c += c_free;
      if (it.align == AlignItems::Center) c += c_free / 2;
      it.cross_pos = line.offset + c;
    }
  }
}

void LayoutPass::place_items(const FlexContainer& f, const Box& b, float w, float h) {
  const auto& items = scratch_.items;
  const float origin_x = b.border.left + b.padding.left;
  const float origin_y = b.border.top + b.padding.top;
  const float inner_w = w - b.pb_w;
  const float inner_h = h - b.pb_h;
  for (std::uint32_t i = f.first; i < f.last; ++i) {
    const FlexItem& it = items[i];
    Sizing q;
    q.parent_w = inner_w;
    q.parent_h = inner_h;
    q.known_w = q.avail_w = f.row ? it.target : it.cross;
    q.known_h = q.avail_h = f.row ? it.cross : it.target;
    compute(it.id, q, Pass::Place);
    NodeState& child = states_[it.id];
    child.margin = it.margin;
    child.x = origin_x + (f.row ? it.main_pos : it.cross_pos);
    child.y = origin_y + (f.row ? it.cross_pos : it.main_pos);
    apply_relative(it.id, inner_w, inner_h);
  }
}

Size LayoutPass::flex(NodeId id, const Sizing& s, const Box& b, Pass pass) {
  FlexContainer f = flex_container(nodes_[id].style, s, b);
  const ScratchMark item_mark(scratch_.items);
  const ScratchMark line_mark(scratch_.lines);
  collect_items(id, f);
  if (!known(f.inner_main)) f.inner_main = open_main_size(f, b);
  break_lines(f);
  for (std::size_t l = f.line_first; l < f.line_last; ++l) {
    const FlexLine& line = scratch_.lines[l];
    resolve_flexible(line.begin, line.end, f.inner_main, f.gap_main, f.row, f.inner_w, f.inner_h);
  }
  measure_cross(f);
  align_lines(f, size_lines(f, b));

  const float w = known(b.w) ? b.w : (f.row ? f.inner_main : f.inner_cross) + b.pb_w;
  const float h = known(b.h) ? b.h : (f.row ? f.inner_cross : f.inner_main) + b.pb_h;
  if (pass == Pass::Measure) return {w, h};

  position_items(f);
  place_items(f, b, w, h);
  place_absolute(id, b, w, h);
  finish_container(id, b, w, h);
  return {w, h};
}

}  // namespace engine::ui::detail
