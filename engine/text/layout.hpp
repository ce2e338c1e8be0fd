// Text layout: UTF-8 text and a style in, positioned glyphs, per-line
// extents and the measured size out. Pure CPU work over one font; nothing
// here draws. Each paragraph ("\n"-separated) is shaped, then broken into
// lines greedily at spaces (or between glyphs inside an over-long word).
// Text is set left to right. Only what the style's visible bounds let be
// seen is laid out, and of a long paragraph only that much is shaped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/text/glyph_key.hpp"
#include "engine/text/style.hpp"

namespace engine::text {

/// One glyph placed in the text's box (y down, origin at the box's top
/// left). To draw it, look `key` up in a `GlyphAtlas` and put the image's
/// top-left corner at (round(x) + left, round(y) - top) using the atlas
/// entry's bearing; pen positions stay fractional so the box can be scaled.
struct PositionedGlyph {
  GlyphKey key;
  /// Pen position on the baseline.
  float x = 0;
  float y = 0;
  /// Index into `TextLayout::lines`.
  std::uint32_t line = 0;
};

/// The extent of one line, after justification.
struct LineInfo {
  /// Left edge of the line's first advance (negative when a line wider than
  /// the box is centred or right-aligned).
  float x = 0;
  float top = 0;
  float baseline = 0;
  /// Advance width; spaces where the line was wrapped are not counted (nor
  /// placed), while spaces before "\n" or the end of the text are.
  float width = 0;
  float height = 0;
  /// The line's glyphs are `glyphs[first_glyph, first_glyph + glyph_count)`.
  std::uint32_t first_glyph = 0;
  std::uint32_t glyph_count = 0;
};

/// A laid-out text.
struct TextLayout {
  /// The font that was used (the default font when the style named none);
  /// null when there was none to use, and then the layout is empty.
  std::shared_ptr<const Font> font;
  std::vector<PositionedGlyph> glyphs;
  std::vector<LineInfo> lines;
  /// Widest line by the number of lines times the line height. An empty
  /// text has no lines and measures 0 x 0; "a\n" has two lines.
  Size size;
};

/// Lays `text` out (invalid UTF-8 is replaced, never rejected).
/// `max_width` is the width of the text's box: lines wrap at it under
/// `LineBreak::WordWrap`, and lines are justified within it (within the
/// widest line when it is unset). A negative width counts as 0, a NaN or
/// infinite one as unset. A word wider than the box breaks between glyphs,
/// keeping at least one glyph per line. Lines and glyphs past the style's
/// visible bounds are left out (the size is that of what is kept). A size
/// the font refuses gives an empty layout.
TextLayout layout_text(std::string_view text, const TextStyle& style,
                       std::optional<float> max_width = std::nullopt);

}  // namespace engine::text
