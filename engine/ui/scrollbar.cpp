/*
 * Sizes and places scrollbar thumbs and turns thumb drags into scroll positions. Placing and
 * dragging share `geometry`, which works in physical pixels, and convert to logical ones only when
 * writing to a `Node`. A drag stores its starting offset on the thumb as `ScrollbarDrag`; each
 * movement is added to that start, and the component is removed when the drag ends.
 */
#include <engine/ui/scrollbar.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ui/node.hpp>

namespace engine::ui {

namespace {

/// The target's clamped scroll offset when a thumb drag started (physical pixels).
struct ScrollbarDrag {
  float start = 0;
};

// The scrollbar as the last layout left it, in physical pixels.
struct Geometry {
  float track = 0;   // the bar's padding box height
  float length = 0;  // the thumb's length
  float range = 0;   // how far the target scrolls
  float offset = 0;  // the target's scroll offset, clamped
  float scale = 1;
};

std::optional<Geometry> geometry(World& w, const Scrollbar& bar, Entity bar_entity) {
  const auto* track = w.get<ComputedNode>(bar_entity);
  const auto* target = w.get<ComputedNode>(bar.target);
  const auto* target_node = w.get<Node>(bar.target);
  if (!track || !target || !target_node) return std::nullopt;
  Geometry g;
  g.scale = track->inverse_scale_factor > 0 ? 1.0f / track->inverse_scale_factor : 1.0f;
  g.track = std::max(0.0f, track->padding_rect().height());
  const float visible = target->size.height;
  const float content = target->content_size.height;
  g.range = std::max(0.0f, content - visible);
  // The thumb takes the same share of the track as the visible part has of the content: a 200
  // track, 300 visible of 1200 gives 50. With nothing to scroll it fills the track.
  g.length = g.range > 0 && content > 0 ? g.track * visible / content : g.track;
  // The minimum is itself capped at the track, which keeps the lower bound from passing the upper
  // one, as `std::clamp` requires.
  g.length = std::clamp(g.length, std::min(bar.min_thumb_length * g.scale, g.track), g.track);
  // Read from the node, not from the computed offset, so a scroll made since the last layout
  // already counts. The stored value may lie past the end, hence the clamp below.
  const float stored = target_node->scroll_position.y * g.scale;
  g.offset = stored > 0 ? std::min(stored, g.range) : 0.0f;  // NaN and negatives show the start
  return g;
}

Entity thumb_of(World& w, Entity bar) {
  if (const Children* children = w.children(bar)) {
    for (Entity c : *children)
      if (w.has<ScrollbarThumb>(c)) return c;
  }
  return Entity::null();
}

// The scrollbar whose thumb `e` is, or null.
Entity bar_of_thumb(World& w, Entity e) {
  if (!w.has<ScrollbarThumb>(e)) return Entity::null();
  const Entity bar = w.parent(e);
  return w.has<Scrollbar>(bar) ? bar : Entity::null();
}

}  // namespace

void place_scrollbar_thumbs(World& w) {
  // The bars are copied out first, so nodes are looked up and edited after the query loop has
  // ended.
  std::vector<std::pair<Entity, Scrollbar>> bars;
  for (auto [e, bar] : w.query<Entity, const Scrollbar>()) bars.emplace_back(e, bar);
  for (const auto& [e, bar] : bars) {
    const Entity thumb = thumb_of(w, e);
    auto node = w.get_mut<Node>(thumb);
    const auto g = geometry(w, bar, e);
    if (!node || !g) continue;
    // The offset's share of the range becomes the same share of the free track: track 200, thumb
    // 50, range 900 and offset 450 give a top of 75.
    const float top = g->range > 0 ? (g->track - g->length) * g->offset / g->range : 0.0f;
    const Length top_px = Length::px(top / g->scale);
    const Length height_px = Length::px(g->length / g->scale);
    // `edit()` is reached only when a value differs, so a thumb that stays put is not written.
    if (node->style.top != top_px || node->style.height != height_px) {
      Style& style = node.edit().style;
      style.top = top_px;
      style.height = height_px;
    }
  }
}

void on_scrollbar_drag_start(World& w, On<Pointer<DragStart>>& start) {
  const Entity thumb = start.target();
  // The event bubbles, so this also runs for other nodes; it goes on only where the event has
  // reached a thumb directly under a scrollbar.
  const Entity bar = bar_of_thumb(w, thumb);
  if (bar.is_null() || start->button != PointerButton::Primary) return;
  if (const auto g = geometry(w, *w.get<Scrollbar>(bar), bar))
    w.insert(thumb, ScrollbarDrag{g->offset});
}

void on_scrollbar_drag(World& w, On<Pointer<Drag>>& drag) {
  const Entity thumb = drag.target();
  const Entity bar = bar_of_thumb(w, thumb);
  const auto* held = w.get<ScrollbarDrag>(thumb);
  if (bar.is_null() || !held || drag->button != PointerButton::Primary) return;
  const Scrollbar scrollbar = *w.get<Scrollbar>(bar);
  const auto g = geometry(w, scrollbar, bar);
  // A thumb that fills the track has no room to move, and the division below would be by zero.
  if (!g || !(g->track - g->length > 0)) return;
  // The inverse of the thumb placement: at scale 1, with 150 of free track and a range of 900, a
  // 15 pixel drag scrolls by 90.
  const float moved = drag->event.distance.y * g->scale * g->range / (g->track - g->length);
  const float offset = std::clamp(held->start + moved, 0.0f, g->range);
  if (auto target = w.get_mut<Node>(scrollbar.target)) {
    const float logical = offset / g->scale;
    if (target->scroll_position.y != logical) target.edit().scroll_position.y = logical;
  }
}

void on_scrollbar_drag_end(World& w, On<Pointer<DragEnd>>& end) {
  if (w.has<ScrollbarDrag>(end.target())) w.remove<ScrollbarDrag>(end.target());
}

}  // namespace engine::ui
