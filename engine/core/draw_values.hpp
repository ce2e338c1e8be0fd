// The value types the renderer and the UI tree both speak: colours and
// texture rectangles. Neither owns them, so each can use them without
// including the other. Texture space has (0, 0) at the top-left texel of an
// image, as images are stored top row first.
#pragma once

#include <cstdint>

namespace engine {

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

}  // namespace engine
