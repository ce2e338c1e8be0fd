// A 3 x 5 pixel font (digits and capital letters) for the labels drawn into
// the demo images. Characters it lacks are drawn as a blank advance, so a
// label never shifts its neighbours.
#pragma once

#include <string_view>

#include "tools/make_assets/canvas.hpp"

namespace make_assets {

inline constexpr int glyph_width = 3;
inline constexpr int glyph_height = 5;

/// Width in pixels of `text` at `scale` (one blank column between letters).
int text_width(std::string_view text, int scale = 1);

/// Draws `text` with its top-left corner at (x, y), each font pixel a
/// `scale` x `scale` square.
void draw_text(Canvas& canvas, int x, int y, std::string_view text, Rgba colour, int scale = 1);

/// Draws `text` centred in the box (x, y, w, h), with a one-pixel dark
/// shadow to the right and below when `shadow` has any alpha.
void draw_text_centred(Canvas& canvas, int x, int y, int w, int h, std::string_view text,
                       Rgba colour, Rgba shadow = transparent, int scale = 1);

}  // namespace make_assets
