// Geometry shared by the UI layout: node ids, points, sizes, rectangles and
// per-side widths. Values are physical pixels of the render target unless a
// name says "logical"; x grows to the right and y downwards.
// A `Rect` is half-open (min inclusive, max exclusive), so two rectangles that
// share an edge never both contain a point on it.
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine::ui {

/// Index of a node in a `LayoutTree`.
using NodeId = std::uint32_t;
/// The id that names no node.
inline constexpr NodeId kNoNode = UINT32_MAX;

/// A point or an offset.
struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

/// A width and a height.
struct Size {
  float width = 0;
  float height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

/// An axis-aligned rectangle from `min` (inclusive) to `max` (exclusive).
/// An axis may be unbounded (infinite) when only the other one is clipped.
struct Rect {
  Point min;
  Point max;

  constexpr float width() const { return max.x - min.x; }
  constexpr float height() const { return max.y - min.y; }
  constexpr bool contains(Point p) const {
    return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
  }
  /// The common part of both rectangles; an empty result has zero width or
  /// height and sits where the overlap would start.
  constexpr Rect intersect(const Rect& o) const {
    Rect r{{std::max(min.x, o.min.x), std::max(min.y, o.min.y)},
           {std::min(max.x, o.max.x), std::min(max.y, o.max.y)}};
    r.max.x = std::max(r.max.x, r.min.x);
    r.max.y = std::max(r.max.y, r.min.y);
    return r;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

/// Widths per side (a resolved border, padding or margin).
struct Sides {
  float left = 0;
  float right = 0;
  float top = 0;
  float bottom = 0;
  friend bool operator==(const Sides&, const Sides&) = default;
};

}  // namespace engine::ui
