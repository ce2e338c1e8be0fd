/*
 * Turns presses and drags on a slider into requests for a new value. Nothing here writes
 * `Slider::value`: `ask` triggers `SliderValueChange` on the slider, and the value changes only if
 * something else applies it. Events from the thumb reach the slider by bubbling. A drag keeps its
 * starting value in `SliderDrag` until it ends.
 */
#include <engine/ui/slider.hpp>

#include <algorithm>
#include <cmath>

#include <engine/ui/node.hpp>

namespace engine::ui {

namespace {

/// The value a slider had when a drag on it started.
struct SliderDrag {
  float start = 0;
};

// The thumb's width in physical pixels (0 without a thumb).
float thumb_width(World& w, Entity slider) {
  if (const Children* children = w.children(slider)) {
    for (Entity c : *children) {
      if (w.has<SliderThumb>(c)) {
        const auto* node = w.get<ComputedNode>(c);
        return node ? node->size.width : 0.0f;
      }
    }
  }
  return 0;
}

// How far the thumb's left edge travels across the track, physical pixels.
float travel(World& w, Entity slider, const ComputedNode& track) {
  // Zero or negative when the thumb is at least as wide as the content box; both callers test for
  // this before dividing.
  const Rect r = track.content_rect();
  return r.width() - thumb_width(w, slider);
}

void ask(World& w, Entity slider, const Slider& s, float raw) {
  const float v = slider_value(s, raw);
  // Compared after rounding, so a movement too small to reach the next step sends nothing.
  if (v == s.value) return;
  w.trigger_on(slider, SliderValueChange{slider, v});
}

bool from_thumb(World& w, Entity original, Entity slider) {
  // Climbs from where the press began up to the slider. A press on the thumb or inside it must not
  // snap, or the thumb would jump before a drag.
  for (Entity e = original; !e.is_null() && e != slider; e = w.parent(e)) {
    if (w.has<SliderThumb>(e)) return true;
  }
  return false;
}

float scale_of(const ComputedNode& node) {
  return node.inverse_scale_factor > 0 ? 1.0f / node.inverse_scale_factor : 1.0f;
}

}  // namespace

float slider_value(const Slider& slider, float value) {
  // `min` may be greater than `max`. The bounds are sorted for clamping, while press and drag use
  // the signed difference, so such a slider runs backwards: from 100 to 0, a quarter of the way
  // gives 75.
  const float lo = std::min(slider.min, slider.max);
  const float hi = std::max(slider.min, slider.max);
  // `std::clamp` would let NaN through, since its comparisons are false.
  if (std::isnan(value)) return lo;
  float v = std::clamp(value, lo, hi);
  // Steps count from the lower bound, and the last one is cut at the upper: from 0 to 10 by 4, 9
  // gives 8, and 10 rounds to 12 and is cut to 10.
  if (slider.step > 0) v = std::min(hi, lo + std::round((v - lo) / slider.step) * slider.step);
  if (slider.precision >= 0) {
    const double unit = std::pow(10.0, slider.precision);
    v = static_cast<float>(std::round(static_cast<double>(v) * unit) / unit);
    // Rounding can leave the range: an upper bound of 0.25 at precision 1 rounds to 0.3 and is
    // brought back.
    v = std::clamp(v, lo, hi);
  }
  return v;
}

void on_slider_press(World& w, On<Pointer<Press>>& press) {
  const Entity slider = press.target();
  const auto* s = w.get<Slider>(slider);
  const auto* track = w.get<ComputedNode>(slider);
  if (!s || !track || press->button != PointerButton::Primary || s->track_click != TrackClick::Snap)
    return;
  if (from_thumb(w, press.original_target(), slider)) return;
  const float room = travel(w, slider, *track);
  const float x = press->position.x * scale_of(*track);
  // Half a thumb is added so that its center lands under the pointer: content from 10 to 120 and a
  // thumb of 10 give a room of 100, and a press at 65 gives 0.5.
  const float left = track->content_rect().min.x + thumb_width(w, slider) / 2;
  const float fraction = room > 0 ? std::clamp((x - left) / room, 0.0f, 1.0f) : 0.0f;
  ask(w, slider, *s, s->min + fraction * (s->max - s->min));
}

void on_slider_drag_start(World& w, On<Pointer<DragStart>>& start) {
  const Entity slider = start.target();
  const auto* s = w.get<Slider>(slider);
  if (!s || start->button != PointerButton::Primary) return;
  w.insert(slider, SliderDrag{s->value});
}

void on_slider_drag(World& w, On<Pointer<Drag>>& drag) {
  const Entity slider = drag.target();
  const auto* s = w.get<Slider>(slider);
  const auto* held = w.get<SliderDrag>(slider);
  const auto* track = w.get<ComputedNode>(slider);
  if (!s || !held || !track || drag->button != PointerButton::Primary) return;
  const float room = travel(w, slider, *track);
  if (!(room > 0)) return;
  const float moved = drag->event.distance.x * scale_of(*track);
  // Uses the whole distance since the press, so rounding to steps does not add up over a drag;
  // `slider_value` cuts what goes past the ends.
  ask(w, slider, *s, held->start + moved / room * (s->max - s->min));
}

void on_slider_drag_end(World& w, On<Pointer<DragEnd>>& end) {
  if (w.has<SliderDrag>(end.target())) w.remove<SliderDrag>(end.target());
}

}  // namespace engine::ui
