// Grid containers, in the simple form the client's slot layouts need: items
// fill the cells row by row; pixel tracks are fixed, auto tracks fit their
// largest item, fr tracks share what is left once the size is known (and act
// as auto while it is not). Items stretch over their cell unless sized.
#include <algorithm>
#include <cmath>

#include <engine/ui/layout_internal.hpp>

namespace engine::ui::detail {
namespace {

// Sizes a grid node and, on a placing pass, positions its children. The grid method drives the
// steps: grid_container lists the in-flow children and reserves track slots, size_columns and
// size_rows fill in the track sizes, then offset_tracks and place_cells turn them into positions.
// Columns must come before rows, because an item's height is measured at the width of its column.
// The steps share the scratch buffers through start indices kept in GridContainer, since each
// nested compute call may append entries of its own.
GridTrack track_at(const std::vector<GridTrack>& tracks, std::size_t i) {
  return i < tracks.size() ? tracks[i] : GridTrack::automatic();
}

// A negative or non-finite value counts as 0, so it cannot spoil the sums of track sizes; track_fr
// does the same.
float track_px(const GridTrack& t, float scale) {
  return std::isfinite(t.value) ? std::max(0.0f, t.value * scale) : 0.0f;
}

float track_fr(const GridTrack& t) {
  return std::isfinite(t.value) ? std::max(0.0f, t.value) : 0.0f;
}

}  // namespace

GridContainer LayoutPass::grid_container(NodeId id, const Sizing& s, const Box& b) {
  const Style& st = nodes_[id].style;
  GridContainer g;
  g.style = &st;
  g.inner_w = known(b.w) ? b.w - b.pb_w : kNaN;
  g.inner_h = known(b.h) ? b.h - b.pb_h : kNaN;
  // With no set width, the room is the smaller of the offered width and the maximum, less padding
  // and border. It limits measuring only; inner_w stays unknown until size_columns derives it.
  g.room_w = known(g.inner_w)
                 ? g.inner_w
                 : std::max(0.0f, std::min(s.avail_w, known(b.max_w) ? b.max_w : kInf) - b.pb_w);
  g.room_h = known(g.inner_h)
                 ? g.inner_h
                 : std::max(0.0f, std::min(s.avail_h, known(b.max_h) ? b.max_h : kInf) - b.pb_h);
  g.col_gap = std::max(0.0f, resolve_or_zero(st.column_gap, g.inner_w, scale_));
  g.row_gap = std::max(0.0f, resolve_or_zero(st.row_gap, g.inner_h, scale_));

  auto& ids = scratch_.ids;
  // Nothing is measured while the children are collected, so their ids form one unbroken run, and
  // item k is always at first + k.
  g.first = ids.size();
  for (NodeId c = nodes_[id].first_child; c != kNoNode; c = nodes_[c].next_sibling) {
    const Style& cs = nodes_[c].style;
    if (cs.display != Display::None && cs.position_type != PositionType::Absolute) ids.push_back(c);
  }
  g.count = ids.size() - g.first;
  // At least one column, since the column count is a divisor here and in place_cells.
  g.ncols = std::max<std::size_t>(1, st.grid_template_columns.size());
  // Rounds up so that a partly filled last row counts: 7 items in 3 columns give (7 + 2) / 3 = 3
  // rows. A longer row template wins and leaves its extra rows empty.
  g.nrows = std::max(st.grid_template_rows.size(), (g.count + g.ncols - 1) / g.ncols);
  // The buffer may grow in nested grids, so it is only ever indexed.
  auto& tracks = scratch_.tracks;
  // One block holds four runs: column sizes, row sizes, column offsets, row offsets. With 3
  // columns and 2 rows starting at 10, they begin at 10, 13, 15 and 18, and the buffer ends at 20.
  g.col0 = tracks.size();
  g.row0 = g.col0 + g.ncols;
  g.col_off0 = g.row0 + g.nrows;
  g.row_off0 = g.col_off0 + g.ncols;
  // The zero fill matters: fr tracks whose factors sum to 0 are never written later and keep size
  // 0.
  tracks.resize(g.row_off0 + g.nrows, 0.0f);
  return g;
}

// With 300 free, tracks of 1fr and 2fr get 100 and 200, while a lone 0.5fr gets 150. Negative free
// space gives every fr track 0.
void LayoutPass::share_fractions(const std::vector<GridTrack>& templ, std::size_t base,
                                 std::size_t n, float free, float fr_sum) {
  // Fractions below 1 in total take only that part of the free space.
  const float unit = std::max(0.0f, free) / std::max(fr_sum, 1.0f);
  for (std::size_t k = 0; k < n; ++k) {
    const GridTrack t = track_at(templ, k);
    if (t.kind == GridTrack::Kind::Fr) scratch_.tracks[base + k] = unit * track_fr(t);
  }
}

void LayoutPass::size_columns(GridContainer& g, const Box& b) {
  const Style& st = *g.style;
  auto& tracks = scratch_.tracks;
  float fr_sum = 0;
  float fixed = 0;
  for (std::size_t c = 0; c < g.ncols; ++c) {
    const GridTrack t = track_at(st.grid_template_columns, c);
    float size = 0;
    if (t.kind == GridTrack::Kind::Px) {
      size = track_px(t, scale_);
    } else if (t.kind == GridTrack::Kind::Fr && known(g.inner_w)) {
      fr_sum += track_fr(t);
      continue;
    } else {
      // Items fill row by row, so those of one column lie ncols apart: column 1 of 3 holds items
      // 1, 4, 7 and so on.
      for (std::size_t k = c; k < g.count; k += g.ncols) {
        const NodeId child = scratch_.ids[g.first + k];
        const Sides m = resolve_sides(nodes_[child].style.margin, g.inner_w, scale_, false);
        Sizing q;
        q.avail_w = std::max(0.0f, g.room_w - m.left - m.right);
        q.avail_h = g.room_h;
        size = std::max(size, compute(child, q, Pass::Measure).width + m.left + m.right);
      }
    }
    tracks[g.col0 + c] = size;
    fixed += size;
  }
  const float col_gaps = g.col_gap * static_cast<float>(g.ncols - 1);
  // The sum is above 0 only if inner_w was known, so the free space passed on is never computed
  // from an unknown width.
  if (fr_sum > 0) {
    share_fractions(st.grid_template_columns, g.col0, g.ncols, g.inner_w - fixed - col_gaps,
                    fr_sum);
  }
  g.grid_w = col_gaps;
  for (std::size_t c = 0; c < g.ncols; ++c) g.grid_w += tracks[g.col0 + c];
  if (!known(g.inner_w)) {
    // The limits apply to the size with padding and border. Tracks of 180 with 20 of padding and a
    // maximum of 150 leave an inner width of 130; the tracks themselves keep their sizes.
    g.inner_w = std::max(0.0f, clamp_size(g.grid_w + b.pb_w, b.min_w, b.max_w) - b.pb_w);
  }
}

// Every item's width is known from its column by now.
void LayoutPass::size_rows(GridContainer& g, const Box& b) {
  const Style& st = *g.style;
  auto& tracks = scratch_.tracks;
  float fr_sum = 0;
  float fixed = 0;
  for (std::size_t r = 0; r < g.nrows; ++r) {
    const GridTrack t = track_at(st.grid_template_rows, r);
    float size = 0;
    if (t.kind == GridTrack::Kind::Px) {
      size = track_px(t, scale_);
    } else if (t.kind == GridTrack::Kind::Fr && known(g.inner_h)) {
      fr_sum += track_fr(t);
      continue;
    } else {
      g.any_auto_row = true;
      // The upper bound cuts a short last row: with 5 items in 3 columns, row 1 covers items 3 and
      // 4. Rows past the last item measure nothing and get 0.
      for (std::size_t k = r * g.ncols; k < std::min(g.count, (r + 1) * g.ncols); ++k) {
        const NodeId child = scratch_.ids[g.first + k];
        const Style& cs = nodes_[child].style;
        const float cw = tracks[g.col0 + k % g.ncols];
        const Sides m = resolve_sides(cs.margin, cw, scale_, false);
        Sizing q;
        q.parent_w = cw;
        q.avail_w = std::max(0.0f, cw - m.left - m.right);
        q.avail_h = g.room_h;
        // An item of auto width is measured at the full cell width less its margins, because the
        // height of wrapping content depends on it.
        if (cs.width.kind == Length::Kind::Auto) q.known_w = q.avail_w;
        size = std::max(size, compute(child, q, Pass::Measure).height + m.top + m.bottom);
      }
    }
    tracks[g.row0 + r] = size;
    fixed += size;
  }
  // Without the check, nrows - 1 would wrap around to a huge unsigned number in a grid with no
  // rows.
  const float row_gaps = g.nrows > 0 ? g.row_gap * static_cast<float>(g.nrows - 1) : 0.0f;
  if (fr_sum > 0) {
    share_fractions(st.grid_template_rows, g.row0, g.nrows, g.inner_h - fixed - row_gaps, fr_sum);
  }
  g.grid_h = row_gaps;
  for (std::size_t r = 0; r < g.nrows; ++r) g.grid_h += tracks[g.row0 + r];
  if (!known(g.inner_h)) {
    g.inner_h = std::max(0.0f, clamp_size(g.grid_h + b.pb_h, b.min_h, b.max_h) - b.pb_h);
  }
}

// Stretch hands the spare height to the auto rows.
void LayoutPass::offset_tracks(GridContainer& g) {
  const Style& st = *g.style;
  auto& tracks = scratch_.tracks;
  const Spread spread = distribute(st.justify_content, g.inner_w - g.grid_w, g.ncols, g.col_gap);
  float x = spread.lead;
  for (std::size_t c = 0; c < g.ncols; ++c) {
    tracks[g.col_off0 + c] = x;
    // The column gap is not added here, so between has to cover the whole distance from one column
    // to the next.
    x += tracks[g.col0 + c] + spread.between;
  }

  const float free = g.inner_h - g.grid_h;
  float y = 0;
  if (st.align_content == AlignContent::Stretch && free > 0 && g.any_auto_row) {
    std::size_t autos = 0;
    for (std::size_t r = 0; r < g.nrows; ++r) {
      // The flag any_auto_row is also set by fr rows measured under an unknown height, so this
      // count can stay 0. The division below runs only for a row that was counted, so it never
      // divides by 0.
      autos += track_at(st.grid_template_rows, r).kind == GridTrack::Kind::Auto;
    }
    for (std::size_t r = 0; r < g.nrows; ++r) {
      if (track_at(st.grid_template_rows, r).kind == GridTrack::Kind::Auto) {
        tracks[g.row0 + r] += free / static_cast<float>(autos);
      }
    }
  } else if (st.align_content == AlignContent::Center) {
    // Free space is negative when the rows overflow: 120 of rows in a height of 100 start at -10
    // and stick out equally at both ends.
    y = free / 2;
  } else if (st.align_content == AlignContent::End) {
    y = free;
  }
  // Offsets come after stretching, since each depends on the final heights of the rows above it.
  for (std::size_t r = 0; r < g.nrows; ++r) {
    tracks[g.row_off0 + r] = y;
    y += tracks[g.row0 + r] + g.row_gap;
  }
}

// Each item fills its cell (row by row) unless sized, and is aligned in it.
void LayoutPass::place_cells(const GridContainer& g, const Box& b) {
  const Style& st = *g.style;
  const float origin_x = b.border.left + b.padding.left;
  const float origin_y = b.border.top + b.padding.top;
  for (std::size_t k = 0; k < g.count; ++k) {
    const NodeId child = scratch_.ids[g.first + k];
    const Style& cs = nodes_[child].style;
    const std::size_t c = k % g.ncols;
    const std::size_t r = k / g.ncols;
    // Copies: placing the child may grow the track buffer.
    const float cw = scratch_.tracks[g.col0 + c];
    const float ch = scratch_.tracks[g.row0 + r];
    const float cx = scratch_.tracks[g.col_off0 + c];
    const float cy = scratch_.tracks[g.row_off0 + r];
    const Sides m = resolve_sides(cs.margin, cw, scale_, false);

    Sizing q;
    q.parent_w = cw;
    q.parent_h = ch;
    q.avail_w = std::max(0.0f, cw - m.left - m.right);
    q.avail_h = std::max(0.0f, ch - m.top - m.bottom);
    if (cs.width.kind == Length::Kind::Auto) {
      q.known_w = clamp_size(q.avail_w, resolve(cs.min_width, cw, scale_),
                             resolve(cs.max_width, cw, scale_));
    }
    const AlignItems align = alignment(st, cs);
    if (align == AlignItems::Stretch && cs.height.kind == Length::Kind::Auto) {
      q.known_h = clamp_size(q.avail_h, resolve(cs.min_height, ch, scale_),
                             resolve(cs.max_height, ch, scale_));
    }
    // Measuring settles whichever side the cell left open, such as the height of an item that is
    // not stretched. Both sides are then fixed for placing, so the item is laid out at the very
    // size used to align it.
    const Size size = compute(child, q, Pass::Measure);
    q.known_w = size.width;
    q.known_h = size.height;
    compute(child, q, Pass::Place);

    // Only End and Center use the spare height; a stretched item held below the cell height by its
    // maximum stays at the top.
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
}

Size LayoutPass::grid(NodeId id, const Sizing& s, const Box& b, Pass pass) {
  // Both marks are taken before grid_container appends to the buffers, and they live until the
  // return because place_cells still reads ids and tracks.
  const ScratchMark id_mark(scratch_.ids);
  const ScratchMark track_mark(scratch_.tracks);
  GridContainer g = grid_container(id, s, b);
  size_columns(g, b);
  size_rows(g, b);

  const float w = known(b.w) ? b.w : g.inner_w + b.pb_w;
  const float h = known(b.h) ? b.h : g.inner_h + b.pb_h;
  // Measuring needs only the track sizes, so it returns before any child position is written.
  if (pass == Pass::Measure) return {w, h};

  offset_tracks(g);
  place_cells(g, b);
  place_absolute(id, b, w, h);
  finish_container(id, b, w, h);
  return {w, h};
}

}  // namespace engine::ui::detail
