// How the layout learns the size of text: through a `TextMeasurer` that the
// application supplies (FreeType in the app, `FixedWidthMeasurer` in tests).
// Measurers answer in physical pixels: the layout hands them the scale factor
// and the width available, and sizes the node from the answer.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include <engine/ui/layout_types.hpp>

namespace engine::ui {

/// Whether text breaks its lines at spaces to fit the width.
enum class TextWrap : std::uint8_t { Word, None };

/// A font known to the application's text engine.
using FontId = std::uint32_t;

/// The part of a text node's look that changes its size.
struct TextStyle {
  FontId font = 0;
  /// Logical pixels.
  float font_size = 16;
  std::uint16_t weight = 400;
  TextWrap wrap = TextWrap::Word;
  /// The most of the text that can ever be seen, physical pixels: the
  /// layout gives the window's size. Lines starting at or below its height
  /// and the part of a line past its width are left out of the answer, and
  /// a wrapping text wraps at its width where `max_width` is wider.
  Size visible{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

/// Measures text for the layout.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  /// The size in physical pixels of `text` set in `style` at `scale`, with
  /// lines broken at "\n" and, when the style wraps, at spaces so that lines
  /// fit `max_width` physical pixels (infinity: no width limit). A word wider
  /// than `max_width` breaks between characters, keeping at least one on a
  /// line, so only a single character can make the answer wider than asked.
  /// What lies past `style.visible` is not counted. A `max_width` at least
  /// as wide as the unlimited answer must give that same answer (the layout
  /// relies on it to skip measuring again).
  virtual Size measure(std::string_view text, const TextStyle& style, float max_width,
                       float scale) = 0;
};

/// A measurer with exact, font-free answers: every code point is `advance`
/// logical pixels wide and every line `line_height` logical pixels high.
/// Lines wrap at spaces, and a word longer than a line between its code
/// points; the space at a break is not counted. Empty text has no lines;
/// each "\n" starts a new one. Text of an advance of 0 has no width and
/// never wraps.
class FixedWidthMeasurer final : public TextMeasurer {
 public:
  FixedWidthMeasurer(float advance, float line_height);
  Size measure(std::string_view text, const TextStyle& style, float max_width,
               float scale) override;

 private:
  float advance_;
  float line_height_;
};

}  // namespace engine::ui
