// Grid containers, in the simple form the client's slot layouts need: items
// fill the cells row by row; pixel tracks are fixed, auto tracks fit their
// largest item, fr tracks share what is left once the size is known (and act
// as auto while it is not). Items stretch over their cell unless sized.
#include <algorithm>
#include <cmath>

#include <engine/ui/layout_internal.hpp>

namespace engine::ui::detail {
namespace {

GridTrack track_at(const std::vector<GridTrack>& tracks, std::size_t i) {
  return i < tracks.size() ? tracks[i] : GridTrack::automatic();
}

float track_px(const GridTrack& t, float scale) {
  return std::isfinite(t.value) ? std::max(0.0f, t.value * scale) : 0.0f;
}

float track_fr(const GridTrack& t) {
  return std::isfinite(t.value) ? std::max(0.0f, t.value) : 0.0f;
}

}  // namespace

Size LayoutPass::grid(NodeId id, const Sizing& s, const Box& b, Pass pass) {
  const Style& st = nodes_[id].style;
  float inner_w = known(b.w) ? b.w - b.pb_w : kNaN;
  float inner_h = known(b.h) ? b.h - b.pb_h : kNaN;
  const float room_w =
      known(inner_w)
          ? inner_w
          : std::max(0.0f, std::min(s.avail_w, known(b.max_w) ? b.max_w : kInf) - b.pb_w);
  const float room_h =
      known(inner_h)
          ? inner_h
          : std::max(0.0f, std::min(s.avail_h, known(b.max_h) ? b.max_h : kInf) - b.pb_h);
  const float col_gap = std::max(0.0f, resolve_or_zero(st.column_gap, inner_w, scale_));
  const float row_gap = std::max(0.0f, resolve_or_zero(st.row_gap, inner_h, scale_));

  auto& ids = scratch_.ids;
  auto& tracks = scratch_.tracks;
  const ScratchMark id_mark(ids);
  const ScratchMark track_mark(tracks);
  const std::size_t first = ids.size();
  for (NodeId c = nodes_[id].first_child; c != kNoNode; c = nodes_[c].next_sibling) {
    const Style& cs = nodes_[c].style;
    if (cs.display != Display::None && cs.position_type != PositionType::Absolute) ids.push_back(c);
  }
  const std::size_t count = ids.size() - first;
  const std::size_t ncols = std::max<std::size_t>(1, st.grid_template_columns.size());
  const std::size_t nrows = std::max(st.grid_template_rows.size(), (count + ncols - 1) / ncols);
  // Sizes of the columns then the rows, then their offsets. The buffer may
  // grow in nested grids, so it is only ever indexed.
  const std::size_t col0 = tracks.size();
  const std::size_t row0 = col0 + ncols;
  const std::size_t col_off0 = row0 + nrows;
  const std::size_t row_off0 = col_off0 + ncols;
  tracks.resize(row_off0 + nrows, 0.0f);

  const auto item = [&](std::size_t k) { return ids[first + k]; };

  // Columns.
  float fr_sum = 0;
  float fixed = 0;
  for (std::size_t c = 0; c < ncols; ++c) {
    const GridTrack t = track_at(st.grid_template_columns, c);
    float size = 0;
    if (t.kind == GridTrack::Kind::Px) {
      size = track_px(t, scale_);
    } else if (t.kind == GridTrack::Kind::Fr && known(inner_w)) {
      fr_sum += track_fr(t);
      continue;
    } else {
      for (std::size_t k = c; k < count; k += ncols) {
        const NodeId child = item(k);
        const Sides m = resolve_sides(nodes_[child].style.margin, inner_w, scale_, false);
        Sizing q;
        q.avail_w = std::max(0.0f, room_w - m.left - m.right);
        q.avail_h = room_h;
        size = std::max(size, compute(child, q, Pass::Measure).width + m.left + m.right);
      }
    }
    tracks[col0 + c] = size;
    fixed += size;
  }
  const float col_gaps = col_gap * static_cast<float>(ncols - 1);
  if (fr_sum > 0) {
    // Fractions below 1 in total take only that part of the free space.
    const float unit = std::max(0.0f, inner_w - fixed - col_gaps) / std::max(fr_sum, 1.0f);
    for (std::size_t c = 0; c < ncols; ++c) {
      const GridTrack t = track_at(st.grid_template_columns, c);
      if (t.kind == GridTrack::Kind::Fr) tracks[col0 + c] = unit * track_fr(t);
    }
  }
  float grid_w = col_gaps;
  for (std::size_t c = 0; c < ncols; ++c) grid_w += tracks[col0 + c];
  if (!known(inner_w)) {
    inner_w = std::max(0.0f, clamp_size(grid_w + b.pb_w, b.min_w, b.max_w) - b.pb_w);
  }

  // Rows, with every item's width now known from its column.
  const auto auto_width = [&](const Style& cs) { return cs.width.kind == Length::Kind::Auto; };
  fr_sum = 0;
  fixed = 0;
  bool any_auto_row = false;
  for (std::size_t r = 0; r < nrows; ++r) {
    const GridTrack t = track_at(st.grid_template_rows, r);
    float size = 0;
    if (t.kind == GridTrack::Kind::Px) {
      size = track_px(t, scale_);
    } else if (t.kind == GridTrack::Kind::Fr && known(inner_h)) {
      fr_sum += track_fr(t);
      continue;
    } else {
      any_auto_row = true;
      for (std::size_t k = r * ncols; k < std::min(count, (r + 1) * ncols); ++k) {
        const NodeId child = item(k);
        const Style& cs = nodes_[child].style;
        const float cw = tracks[col0 + k % ncols];
        const Sides m = resolve_sides(cs.margin, cw, scale_, false);
        Sizing q;
        q.parent_w = cw;
        q.avail_w = std::max(0.0f, cw - m.left - m.right);
        q.avail_h = room_h;
        if (auto_width(cs)) q.known_w = q.avail_w;
        size = std::max(size, compute(child, q, Pass::Measure).height + m.top + m.bottom);
      }
    }
    tracks[row0 + r] = size;
    fixed += size;
  }
  const float row_gaps = nrows > 0 ? row_gap * static_cast<float>(nrows - 1) : 0.0f;
  if (fr_sum > 0) {
    const float unit = std::max(0.0f, inner_h - fixed - row_gaps) / std::max(fr_sum, 1.0f);
    for (std::size_t r = 0; r < nrows; ++r) {
      const GridTrack t = track_at(st.grid_template_rows, r);
      if (t.kind == GridTrack::Kind::Fr) tracks[row0 + r] = unit * track_fr(t);
    }
  }
  float grid_h = row_gaps;
  for (std::size_t r = 0; r < nrows; ++r) grid_h += tracks[row0 + r];
  if (!known(inner_h)) {
    inner_h = std::max(0.0f, clamp_size(grid_h + b.pb_h, b.min_h, b.max_h) - b.pb_h);
  }

  const float w = known(b.w) ? b.w : inner_w + b.pb_w;
  const float h = known(b.h) ? b.h : inner_h + b.pb_h;
  if (pass == Pass::Measure) return {w, h};

  // Track offsets: columns spread by `justify_content`, rows by `align_content`
  // (stretch hands spare height to the auto rows).
  {
    const Spread spread = distribute(st.justify_content, inner_w - grid_w, ncols, col_gap);
    float x = spread.lead;
    for (std::size_t c = 0; c < ncols; ++c) {
      tracks[col_off0 + c] = x;
      x += tracks[col0 + c] + spread.between;
    }
  }
  {
    const float free = inner_h - grid_h;
    float y = 0;
    if (st.align_content == AlignContent::Stretch && free > 0 && any_auto_row) {
      std::size_t autos = 0;
      for (std::size_t r = 0; r < nrows; ++r) {
        autos += track_at(st.grid_template_rows, r).kind == GridTrack::Kind::Auto;
      }
      for (std::size_t r = 0; r < nrows; ++r) {
        if (track_at(st.grid_template_rows, r).kind == GridTrack::Kind::Auto) {
          tracks[row0 + r] += free / static_cast<float>(autos);
        }
      }
    } else if (st.align_content == AlignContent::Center) {
      y = free / 2;
    } else if (st.align_content == AlignContent::End) {
      y = free;
    }
    for (std::size_t r = 0; r < nrows; ++r) {
      tracks[row_off0 + r] = y;
      y += tracks[row0 + r] + row_gap;
    }
  }

  const float origin_x = b.border.left + b.padding.left;
  const float origin_y = b.border.top + b.padding.top;
  for (std::size_t k = 0; k < count; ++k) {
    const NodeId child = item(k);
    const Style& cs = nodes_[child].style;
    const std::size_t c = k % ncols;
    const std::size_t r = k / ncols;
    const float cw = tracks[col0 + c];
    const float ch = tracks[row0 + r];
    const float cx = tracks[col_off0 + c];
    const float cy = tracks[row_off0 + r];
    const Sides m = resolve_sides(cs.margin, cw, scale_, false);

    Sizing q;
    q.parent_w = cw;
    q.parent_h = ch;
    q.avail_w = std::max(0.0f, cw - m.left - m.right);
    q.avail_h = std::max(0.0f, ch - m.top - m.bottom);
    if (auto_width(cs)) {
      q.known_w = clamp_size(q.avail_w, resolve(cs.min_width, cw, scale_),
                             resolve(cs.max_width, cw, scale_));
    }
    const AlignItems align = alignment(st, cs);
    if (align == AlignItems::Stretch && cs.height.kind == Length::Kind::Auto) {
      q.known_h = clamp_size(q.avail_h, resolve(cs.min_height, ch, scale_),
                             resolve(cs.max_height, ch, scale_));
    }
    const Size size = compute(child, q, Pass::Measure);
    q.known_w = size.width;
    q.known_h = size.height;
    compute(child, q, Pass::Place);

    const float free = ch - size.height - m.top - m.bottom;
    float dy = m.top;
    if (align == AlignItems::End) dy += free;
    if (align == AlignItems::Center) dy += free / 2;
    NodeState& n = states_[child];
    n.margin = m;
    n.x = origin_x + cx + m.left;
    n.y = origin_y + cy + dy;
    apply_relative(child, cw, ch);
  }
  place_absolute(id, b, w, h);
  finish_container(id, b, w, h);
  return {w, h};
}

}  // namespace engine::ui::detail
