// How a text is to be set: its font, size, weight, smoothing and the rules
// for breaking and aligning its lines. Plain values, cheap to copy; a text
// with no font is set in the built-in default font.
#pragma once

#include <memory>
#include <optional>

#include "engine/text/font.hpp"

namespace engine::text {

/// Horizontal alignment of each line within the text's box.
enum class Justify { Left, Center, Right };

/// Whether lines wider than the maximum width break at spaces.
/// Explicit "\n" always breaks, in both modes.
enum class LineBreak { WordWrap, NoWrap };

/// A width and a height in pixels.
struct Size {
  float width = 0;
  float height = 0;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

/// Everything about a text except its characters and its box.
struct TextStyle {
  /// Null means the built-in default font (`default_font()`).
  std::shared_ptr<const Font> font;
  /// Pixel size (the em size), 6 to 56 in the client; fractions are fine.
  float size = 16.0F;
  FontWeight weight = FontWeight::Normal;
  /// Off draws hard 1-bit glyphs.
  bool antialias = true;
  Justify justify = Justify::Left;
  LineBreak line_break = LineBreak::WordWrap;
  /// Baseline-to-baseline distance in pixels; unset takes the face's own.
  std::optional<float> line_height;
  /// How much of the text can ever be seen, in pixels from the top-left
  /// corner of its box: lines starting at or below `visible_height` and the
  /// part of a line past `visible_width` of advance are left out, and the
  /// text they would hold is never shaped; a wrapping text wraps at
  /// `visible_width` where its box is wider or unset. So a text costs what
  /// can be shown, not its length. Unset, not a number or infinite: no bound.
  std::optional<float> visible_width;
  std::optional<float> visible_height;
};

}  // namespace engine::text
