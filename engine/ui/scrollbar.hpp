// The vertical scrollbar widget: a track node with `Scrollbar`, bound to a
// node that scrolls, and one child with `ScrollbarThumb` (absolutely
// positioned). Before each layout the thumb is sized and placed from the
// target's last layout and stored scroll position; dragging the thumb moves
// the target's scroll position.
#pragma once

#include <engine/ecs/world.hpp>
#include <engine/ui/pointer.hpp>

namespace engine::ui {

struct Scrollbar {
  /// The node whose vertical scroll position the bar shows and moves.
  Entity target{};
  /// The thumb is never shorter than this (logical pixels), nor longer than the track.
  float min_thumb_length = 8;
};

/// Marks the scrollbar's thumb (a child of the scrollbar).
struct ScrollbarThumb {};

/// Writes each thumb's top and height (PostUpdate, before layout).
void place_scrollbar_thumbs(World& world);

void on_scrollbar_drag_start(World& world, On<Pointer<DragStart>>& start);
void on_scrollbar_drag(World& world, On<Pointer<Drag>>& drag);
void on_scrollbar_drag_end(World& world, On<Pointer<DragEnd>>& end);

}  // namespace engine::ui
