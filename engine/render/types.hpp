// Small value types of the 2D renderer: points, anchors and render layers,
// and the colours and texture rectangles it shares with the UI tree (defined
// in engine/core). World space is y-up; texture space has (0, 0) at the
// top-left texel of an image, as images are stored top row first.
#pragma once

#include <cstdint>

#include <engine/core/draw_values.hpp>

namespace engine::render {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

/// An axis-aligned rectangle of the world (y-up): `min` is its bottom-left
/// corner, `max` its top-right one.
struct WorldRect {
  Vec2 min;
  Vec2 max;
  friend bool operator==(const WorldRect&, const WorldRect&) = default;
};

/// The shared colour and texture rectangle, under the renderer's names.
using engine::Color;
using engine::UvRect;

/// Which point of a quad its position names, as a fraction of its size from
/// the bottom-left corner (y-up, like the world).
struct Anchor {
  float x = 0.5f;
  float y = 0.5f;
  friend bool operator==(const Anchor&, const Anchor&) = default;

  static constexpr Anchor center() { return {0.5f, 0.5f}; }
  static constexpr Anchor center_left() { return {0.0f, 0.5f}; }
  static constexpr Anchor center_right() { return {1.0f, 0.5f}; }
  static constexpr Anchor bottom_center() { return {0.5f, 0.0f}; }
  static constexpr Anchor top_center() { return {0.5f, 1.0f}; }
  static constexpr Anchor bottom_left() { return {0.0f, 0.0f}; }
  static constexpr Anchor top_left() { return {0.0f, 1.0f}; }
};

/// A set of up to 32 render layers. A camera draws a drawable when their
/// sets share a layer. The default set is layer 0 alone.
struct RenderLayers {
  std::uint32_t bits = 1;
  friend bool operator==(const RenderLayers&, const RenderLayers&) = default;

  /// The set holding only `layer`; layers from 32 on name no layer.
  static constexpr RenderLayers layer(unsigned layer) {
    return {layer < 32 ? std::uint32_t{1} << layer : 0u};
  }
  static constexpr RenderLayers none() { return {0}; }
  /// This set with `layer` added.
  constexpr RenderLayers with(unsigned layer) const {
    return {bits | RenderLayers::layer(layer).bits};
  }
  constexpr bool intersects(RenderLayers other) const { return (bits & other.bits) != 0; }
};

}  // namespace engine::render
