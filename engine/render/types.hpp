// Small value types of the 2D renderer: points, colours, texture rectangles,
// anchors and render layers. World space is y-up; texture space has (0, 0)
// at the top-left texel of an image, as images are stored top row first.
#pragma once

#include <cstdint>

namespace engine::render {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

/// RGBA, each channel 0..1, written to the target as given (no colour-space
/// conversion). Alpha is straight (not premultiplied).
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
  friend bool operator==(const Color&, const Color&) = default;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color transparent() { return {0, 0, 0, 0}; }
  /// From 8-bit channels.
  static constexpr Color rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               std::uint8_t a = 255) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
};

/// A rectangle of a texture in normalised coordinates: (u0, v0) is the
/// corner shown at the quad's top-left, (u1, v1) the one at its bottom-right.
/// Swapping u0 and u1 mirrors the image.
struct UvRect {
  float u0 = 0;
  float v0 = 0;
  float u1 = 1;
  float v1 = 1;
  friend bool operator==(const UvRect&, const UvRect&) = default;

  /// The texel rectangle (x, y, w, h) of a `tex_w` x `tex_h` texture.
  static constexpr UvRect from_pixels(float x, float y, float w, float h, float tex_w,
                                      float tex_h) {
    return {x / tex_w, y / tex_h, (x + w) / tex_w, (y + h) / tex_h};
  }
};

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
  constexpr RenderLayers with(unsigned layer) const { return {bits | RenderLayers::layer(layer).bits}; }
  constexpr bool intersects(RenderLayers other) const { return (bits & other.bits) != 0; }
};

}  // namespace engine::render
