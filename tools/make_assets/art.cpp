/*
 * Paints a list of steps in order onto a canvas: each step's ink is resolved to a colour, then its
 * operation is mapped to a drawing call shifted by the origin. Steps without a colour are skipped.
 * Erasing steps take a detour through a mask, so the same operations serve both drawing and
 * clearing.
 */
#include "tools/make_assets/art.hpp"

#include <algorithm>

namespace make_assets {

namespace {

std::optional<Rgba> resolve(Ink ink, const Palette& palette) {
  switch (ink) {
    case Ink::Main: return palette.main;
    case Ink::Accent: return palette.accent;
    case Ink::Dark: return shade(palette.main, 60);
    // A main channel of 200 becomes 280 at 140 percent and is clamped to 255.
    case Ink::Light: return shade(palette.main, 140);
    case Ink::Fluid: return palette.fluid;
    case Ink::Clear: return Rgba{255, 255, 255, 255};  // the mask colour; see paint_step
  }
  return std::nullopt;
}

// The band hugs the edge of the whole canvas; dx and dy shift its noise pattern, not its place.
void fringe(Canvas& canvas, int edge, int depth, int amplitude, Rgba base, int dx, int dy,
            int seed) {
  const int w = canvas.width();
  const int h = canvas.height();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int along = (edge == 0 || edge == 2) ? x : y;
      int distance = edge == 0 ? y : edge == 1 ? w - 1 - x : edge == 2 ? h - 1 - y : x;
      // The remainder 0 to 3, less 1, lets the band reach from depth - 1 to depth + 2 along the
      // edge; depth 3 gives 2 to 5 pixels.
      int reach = depth + static_cast<int>(hash3(along, edge, seed) % 4u) - 1;
      if (distance < reach) {
        int offset = static_cast<int>(hash3(x + dx, y + dy, seed + 1) %
                                      static_cast<std::uint32_t>(2 * amplitude + 1)) -
                     amplitude;
        canvas.blend(x, y, shade(base, 100 + offset));
      }
    }
  }
}

void paint_step(Canvas& canvas, const Step& s, Rgba c, int dx, int dy, int seed) {
  const auto& v = s.v;
  switch (s.op) {
    case Op::Rect: canvas.fill_rect(dx + v[0], dy + v[1], v[2], v[3], c); break;
    case Op::Ellipse: canvas.fill_ellipse(dx + v[0], dy + v[1], v[2], v[3], c); break;
    case Op::Line: canvas.line(dx + v[0], dy + v[1], dx + v[2], dy + v[3], v[4], c); break;
    case Op::Triangle:
      canvas.fill_triangle(dx + v[0], dy + v[1], dx + v[2], dy + v[3], dx + v[4], dy + v[5], c);
      break;
    case Op::Noise: canvas.noise_rect(dx + v[0], dy + v[1], v[2], v[3], c, v[4], seed); break;
    case Op::Fringe: fringe(canvas, v[0], v[1], v[2], c, dx, dy, seed); break;
  }
}

}  // namespace

void paint(Canvas& canvas, Shape shape, const Palette& palette, int dx, int dy, int seed) {
  for (const Step& s : shape) {
    auto colour = resolve(s.ink, palette);
    if (!colour) {
      continue;
    }
    if (s.ink != Ink::Clear) {
      paint_step(canvas, s, *colour, dx, dy, seed);
      continue;
    }
    // Erasing: paint the step into a mask, then clear every pixel it covers.
    Canvas mask(canvas.width(), canvas.height());
    paint_step(mask, s, *colour, dx, dy, seed);
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        if (mask.at(x, y).a != 0) {
          // set, not blend: blending a colour with zero alpha would leave the pixel as it was.
          canvas.set(x, y, transparent);
        }
      }
    }
  }
}

}  // namespace make_assets
