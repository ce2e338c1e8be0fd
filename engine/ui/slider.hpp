// The horizontal slider widget: a track node with `Slider` and one child
// with `SliderThumb`. Dragging (from the thumb or the track) and, with
// `TrackClick::Snap`, a primary press on the track ask for a new value by
// triggering `SliderValueChange` on the slider. The slider never changes
// itself: its owner stores the value it accepts and places the thumb.
#pragma once

#include <cstdint>

#include <engine/ecs/world.hpp>
#include <engine/ui/pointer.hpp>

namespace engine::ui {

/// What a press on the track (not on the thumb) does.
enum class TrackClick : std::uint8_t {
  /// Nothing; only drags change the value.
  Ignore,
  /// Asks for the value under the pointer.
  Snap,
};

struct Slider {
  float value = 0;
  float min = 0;
  float max = 1;
  /// Asked-for values are multiples of `step` above `min` (not positive: any value).
  float step = 0;
  /// Decimals kept in asked-for values (negative: all).
  std::int32_t precision = -1;
  TrackClick track_click = TrackClick::Snap;
  friend bool operator==(const Slider&, const Slider&) = default;
};

/// Marks the slider's thumb (a child of the slider).
struct SliderThumb {};

/// A value the player asked for, triggered on the slider entity.
struct SliderValueChange {
  Entity source{};
  float value = 0;
};

/// `value` clamped to the slider's range, put on its step and rounded to
/// its precision; a NaN gives the start of the range.
float slider_value(const Slider& slider, float value);

void on_slider_press(World& world, On<Pointer<Press>>& press);
void on_slider_drag_start(World& world, On<Pointer<DragStart>>& start);
void on_slider_drag(World& world, On<Pointer<Drag>>& drag);
void on_slider_drag_end(World& world, On<Pointer<DragEnd>>& end);

}  // namespace engine::ui
