// Pictures as data: a shape is a short list of drawing operations whose
// colours are named roles (main, accent, fluid, ...) resolved against a
// palette when painted. The same shape thus serves an item's sprite, its
// fluid variants and the grey placeholder of an empty equipment slot.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "tools/make_assets/canvas.hpp"

namespace make_assets {

enum class Op : std::uint8_t {
  Rect,      ///< x, y, w, h
  Ellipse,   ///< x, y, w, h of the bounding box
  Line,      ///< x0, y0, x1, y1, thickness
  Triangle,  ///< x0, y0, x1, y1, x2, y2
  Noise,     ///< x, y, w, h, amplitude in percent
  Fringe,    ///< edge (0 north, 1 east, 2 south, 3 west), depth, amplitude: a ragged noisy band
};

enum class Ink : std::uint8_t {
  Main,
  Accent,
  Dark,   ///< main, darkened
  Light,  ///< main, brightened
  Fluid,  ///< the fluid colour; nothing is painted when the palette has none
  Clear,  ///< erases what lies beneath
};

struct Step {
  Op op;
  Ink ink;
  std::array<std::int16_t, 6> v{};
};

using Shape = std::span<const Step>;

struct Palette {
  Rgba main;
  Rgba accent;
  std::optional<Rgba> fluid;
};

/// Paints `shape` with its origin at (dx, dy); `seed` varies the noise.
void paint(Canvas& canvas, Shape shape, const Palette& palette, int dx = 0, int dy = 0,
           int seed = 0);

}  // namespace make_assets
