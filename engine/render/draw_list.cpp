#include <engine/render/draw_list.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace engine::render {
namespace {

// Maps a float onto an unsigned key with the same order (negative numbers
// reversed below positive ones). -0 and +0 become one key so they tie, and
// every NaN becomes the largest key.
std::uint32_t depth_key(float depth) {
  if (std::isnan(depth)) return std::numeric_limits<std::uint32_t>::max();
  if (depth == 0.0f) depth = 0.0f;
  const auto bits = std::bit_cast<std::uint32_t>(depth);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// Fills `plan.order` with the drawables sharing `layers`, by depth.
void sort_by_depth(std::span<const Drawable> draws, RenderLayers layers, PassPlan& plan) {
  plan.order.clear();
  plan.batches.clear();
  // Depth key in the high half, submission index in the low half: one
  // integer sort gives depth order with ties in submission order.
  auto& keys = plan.sort_keys;
  keys.clear();
  for (std::size_t i = 0; i < draws.size(); ++i) {
    if (!draws[i].layers.intersects(layers)) continue;
    keys.push_back((std::uint64_t{depth_key(draws[i].depth)} << 32) | i);
  }
  std::sort(keys.begin(), keys.end());
  plan.order.reserve(keys.size());
  for (std::uint64_t k : keys) plan.order.push_back(static_cast<std::uint32_t>(k));
}

// The texture a drawable's batch binds: a material brings its own.
const Texture* batch_texture(const Drawable& d) { return d.material ? nullptr : d.texture; }

// Whether `d` may be drawn by the call of `b`.
bool joins(const Batch& b, const Drawable& d) {
  if (d.material) return b.material == d.material;
  const Texture* texture = d.texture;
  return b.material == nullptr &&
         (texture == nullptr || b.texture == nullptr || b.texture == texture);
}

void add_to(Batch& b, const Drawable& d) {
  if (!b.material && !b.texture) b.texture = batch_texture(d);
  ++b.count;
}

// Far past any target, yet far from overflowing.
constexpr std::int64_t kFar = std::int64_t{1} << 40;
// A pixel whose centre lies this close outside an edge counts as coloured:
// the GPU places vertices on a grid of 1/256 pixel and rounds on the way.
constexpr double kMargin = 1.0 / 64.0;
// How far back a drawable looks for its batch, and how many drawables it
// compares itself with on the way, so that planning stays linear.
constexpr std::size_t kLookBack = 48;
constexpr std::size_t kComparisons = 384;

constexpr PixelSpan kEverywhere{-kFar, kFar, -kFar, kFar};

// The columns (or rows) whose centres lie within [a, b] or the margin
// around it; false when a bound is no number.
bool pixel_range(double a, double b, std::int64_t& first, std::int64_t& last) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  if (a > b) std::swap(a, b);
  const auto far = static_cast<double>(kFar);
  first = static_cast<std::int64_t>(std::ceil(std::clamp(a - kMargin - 0.5, -far, far)));
  last = static_cast<std::int64_t>(std::floor(std::clamp(b + kMargin - 0.5, -far, far)));
  return true;
}

// The pixels `d` may colour on `grid`: its quad, or a material's reach;
// anywhere for a material that does not tell.
PixelSpan span_of(const Drawable& d, const PixelGrid& grid) {
  WorldRect r;
  if (d.material) {
    if (!d.reach) return kEverywhere;
    r = *d.reach;
  } else {
    const DrawInstance quad = make_instance(d);
    r = {{quad.rect[0], quad.rect[1]}, {quad.rect[0] + quad.rect[2], quad.rect[1] + quad.rect[3]}};
  }
  PixelSpan s;
  const bool known = pixel_range(double{r.min.x} * grid.scale_x + grid.offset_x,
                                 double{r.max.x} * grid.scale_x + grid.offset_x, s.x0, s.x1) &&
                     pixel_range(double{r.min.y} * grid.scale_y + grid.offset_y,
                                 double{r.max.y} * grid.scale_y + grid.offset_y, s.y0, s.y1);
  return known ? s : kEverywhere;
}

bool is_empty(const PixelSpan& s) { return s.x0 > s.x1 || s.y0 > s.y1; }

bool overlap(const PixelSpan& a, const PixelSpan& b) {
  return !is_empty(a) && !is_empty(b) && a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 &&
         b.y0 <= a.y1;
}

void widen(PixelSpan& cover, const PixelSpan& s) {
  if (is_empty(s)) return;
  if (is_empty(cover)) {
    cover = s;
    return;
  }
  cover = {std::min(cover.x0, s.x0), std::max(cover.x1, s.x1), std::min(cover.y0, s.y0),
           std::max(cover.y1, s.y1)};
}

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Whether a drawable colouring `s` may not move before the drawables of
// `run`; running out of `comparisons` counts as may not.
bool blocks(const PassPlan& plan, const PassPlan::Run& run, const PixelSpan& s,
            std::size_t& comparisons) {
  if (!overlap(run.cover, s)) return false;
  for (std::uint32_t m = run.head; m != kNone; m = plan.next[m]) {
    if (comparisons == 0) return true;
    --comparisons;
    if (overlap(plan.spans[m], s)) return true;
  }
  return false;
}

}  // namespace

PixelGrid PixelGrid::of(const std::array<float, 16>& view_proj, std::uint32_t width,
                        std::uint32_t height) {
  // Clip x runs from -1 to 1 over the target's width: pixel = (clip + 1) * w / 2.
  const float half_w = static_cast<float>(width) / 2.0f;
  const float half_h = static_cast<float>(height) / 2.0f;
  return {view_proj[0] * half_w, (view_proj[12] + 1.0f) * half_w, view_proj[5] * half_h,
          (view_proj[13] + 1.0f) * half_h};
}

DrawInstance make_instance(const Drawable& d) {
  const float left = d.position.x - d.anchor.x * d.size.x;
  const float bottom = d.position.y - d.anchor.y * d.size.y;
  return DrawInstance{
      {left, bottom, d.size.x, d.size.y},
      {d.uv.u0, d.uv.v0, d.uv.u1, d.uv.v1},
      {d.color.r, d.color.g, d.color.b, d.color.a},
      {d.tag, d.texture == nullptr && d.material == nullptr ? 1U : 0U, 0, 0},
  };
}

void plan_pass(std::span<const Drawable> draws, RenderLayers layers, PassPlan& plan) {
  sort_by_depth(draws, layers, plan);
  for (std::uint32_t pos = 0; pos < plan.order.size(); ++pos) {
    const Drawable& d = draws[plan.order[pos]];
    if (!plan.batches.empty() && joins(plan.batches.back(), d)) {
      add_to(plan.batches.back(), d);
      continue;
    }
    plan.batches.push_back({pos, 1, d.material, batch_texture(d)});
  }
}

void plan_pass(std::span<const Drawable> draws, RenderLayers layers, const PixelGrid& grid,
               PassPlan& plan) {
  sort_by_depth(draws, layers, plan);
  const auto n = static_cast<std::uint32_t>(plan.order.size());
  plan.runs.clear();
  plan.spans.resize(n);
  plan.next.assign(n, kNone);

  for (std::uint32_t pos = 0; pos < n; ++pos) {
    const Drawable& d = draws[plan.order[pos]];
    const PixelSpan s = span_of(d, grid);
    plan.spans[pos] = s;
    // Look back for the earliest batch `d` may join: it is drawn after that
    // batch's drawables and before those of every later batch, which it
    // must therefore share no pixel with. Drawables are compared only on
    // the way to a batch `d` could join.
    const std::size_t count = plan.batches.size();
    std::size_t lowest = count;
    for (std::size_t k = count; k-- > count - std::min(count, kLookBack);) {
      if (joins(plan.batches[k], d)) lowest = k;
    }
    std::size_t target = count;
    std::size_t comparisons = kComparisons;
    for (std::size_t k = count; lowest < count && k-- > lowest;) {
      if (joins(plan.batches[k], d)) target = k;
      if (k == lowest || blocks(plan, plan.runs[k], s, comparisons)) break;
    }
    if (target == plan.batches.size()) {
      plan.batches.push_back({0, 1, d.material, batch_texture(d)});
      plan.runs.push_back({s, pos, pos});
      continue;
    }
    add_to(plan.batches[target], d);
    PassPlan::Run& run = plan.runs[target];
    plan.next[run.tail] = pos;
    run.tail = pos;
    widen(run.cover, s);
  }

  // Each batch's drawables, in depth order, one batch after the other.
  auto& sorted = plan.sort_keys;  // the sort is done: its keys are scratch
  sorted.assign(plan.order.begin(), plan.order.end());
  std::uint32_t at = 0;
  for (std::size_t k = 0; k < plan.batches.size(); ++k) {
    plan.batches[k].first = at;
    for (std::uint32_t m = plan.runs[k].head; m != kNone; m = plan.next[m])
      plan.order[at++] = static_cast<std::uint32_t>(sorted[m]);
  }
}

}  // namespace engine::render
