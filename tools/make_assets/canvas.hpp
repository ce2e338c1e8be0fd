// An RGBA image with the few drawing primitives the demo assets need, and its
// PNG encoding. Every primitive uses integer arithmetic on pixel centres and
// clips to the image, so the same calls give the same bytes on every run.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace make_assets {

/// A straight (not premultiplied) 8-bit RGBA colour.
struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend constexpr bool operator==(Rgba, Rgba) = default;
};

inline constexpr Rgba transparent{0, 0, 0, 0};

/// `c` with each channel scaled by percent/100 (clamped), alpha kept.
Rgba shade(Rgba c, int percent);

/// A deterministic 32-bit hash of three integers, for noise and scattering.
std::uint32_t hash3(int x, int y, int seed);

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = transparent);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgba at(int x, int y) const;
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  /// Replaces one pixel; outside the image nothing happens.
  void set(int x, int y, Rgba c);
  /// Draws `c` over one pixel with ordinary alpha blending.
  void blend(int x, int y, Rgba c);

  void fill_rect(int x, int y, int w, int h, Rgba c);
  /// The ellipse inscribed in the box (x, y, w, h).
  void fill_ellipse(int x, int y, int w, int h, Rgba c);
  /// A line with a square pen of `thickness` pixels; its pixels are
  /// replaced, not blended, so overlapping pen squares keep one colour.
  void line(int x0, int y0, int x1, int y1, int thickness, Rgba c);
  void fill_triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgba c);
  /// A box with a one-pixel raised bevel (light top and left, dark right and
  /// bottom) around a face colour.
  void bevel_box(int x, int y, int w, int h, Rgba light, Rgba dark, Rgba face);
  /// Colour noise: each pixel of the box is `base` brightened or darkened by
  /// up to `amplitude` percent, seeded so that the pattern is reproducible.
  void noise_rect(int x, int y, int w, int h, Rgba base, int amplitude, int seed);
  /// Paints every transparent pixel that touches an opaque one (left, right,
  /// above, below) with `c`, so small shapes stay legible on any ground.
  void outline(Rgba c);
  /// Draws `src` over this image with its top-left corner at (x, y); pixels
  /// of `src` that are not transparent are blended.
  void draw(const Canvas& src, int x, int y);
  /// The same picture mirrored left to right.
  Canvas mirrored() const;
  /// The box (x, y, w, h) of this image as a new image.
  Canvas crop(int x, int y, int w, int h) const;
  /// True when no pixel has any alpha.
  bool blank() const;

  friend bool operator==(const Canvas&, const Canvas&) = default;

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

/// The image as a PNG file (RGBA, 8 bits per channel).
std::vector<std::uint8_t> encode_png(const Canvas& image);

}  // namespace make_assets
