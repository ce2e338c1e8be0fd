#include <engine/ui/measure.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace engine::ui {
namespace {

// Widths handed down by the layout come out of float arithmetic; a line that
// fits to within this much still fits, so 99.99999 px holds a 100 px line.
constexpr float kFitTolerance = 0.01f;

// Every byte that does not continue a UTF-8 sequence starts a code point.
std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0u) != 0x80u) ++n;
  }
  return n;
}

}  // namespace

FixedWidthMeasurer::FixedWidthMeasurer(float advance, float line_height)
    : advance_(advance), line_height_(line_height) {}

Size FixedWidthMeasurer::measure(std::string_view text, const TextStyle& style, float max_width,
                                 float scale) {
  if (text.empty()) return {};
  const float advance = advance_ * scale;
  const float line_height = line_height_ * scale;
  // A wrapping text wraps at what can be seen when that is narrower.
  if (style.wrap == TextWrap::Word && std::isfinite(style.visible.width))
    max_width = std::min(max_width, std::max(0.0f, style.visible.width));
  // Text of no advance (the layout's stand-in when there is no measurer) has
  // no width to break, and a line of it would hold any number of code points.
  const bool wrap = style.wrap == TextWrap::Word && std::isfinite(max_width) && advance > 0;
  // Code points a line holds, at least one: a word longer than that breaks between them.
  const std::size_t per_line =
      wrap ? std::max<std::size_t>(1, static_cast<std::size_t>(std::max(
                                          0.0f, std::floor((max_width + kFitTolerance) / advance))))
           : 0;
  // The lines that can be seen, and the code points of a line that can.
  const std::size_t max_lines =
      std::isfinite(style.visible.height) && line_height > 0
          ? std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(
                                         std::max(0.0f, style.visible.height) / line_height)))
          : std::numeric_limits<std::size_t>::max();
  const std::size_t max_shown =
      std::isfinite(style.visible.width) && advance > 0
          ? static_cast<std::size_t>(std::ceil(std::max(0.0f, style.visible.width) / advance))
          : std::numeric_limits<std::size_t>::max();
  std::size_t widest = 0;
  std::size_t lines = 0;
  const auto finish = [&](std::size_t line) {
    if (lines < max_lines) widest = std::max(widest, std::min(line, max_shown));
    ++lines;
  };
  std::size_t start = 0;
  while (lines < max_lines) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph = text.substr(start, end - start);
    if (!wrap) {
      finish(code_points(paragraph));
    } else {
      std::size_t line = 0;
      bool line_started = false;
      std::size_t word_start = 0;
      while (lines < max_lines) {
        const std::size_t word_end = std::min(paragraph.find(' ', word_start), paragraph.size());
        std::size_t word = code_points(paragraph.substr(word_start, word_end - word_start));
        if (line_started &&
            static_cast<float>(line + 1 + word) * advance <= max_width + kFitTolerance) {
          line += 1 + word;
        } else {
          if (line_started) finish(line);
          // A word longer than a line fills whole lines, and its rest starts the next.
          while (word > per_line && lines < max_lines) {
            finish(per_line);
            word -= per_line;
          }
          line = word;
          line_started = true;
        }
        if (word_end == paragraph.size()) break;
        word_start = word_end + 1;
      }
      finish(line);
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  lines = std::min(lines, max_lines);
  return {static_cast<float>(widest) * advance, static_cast<float>(lines) * line_height};
}

}  // namespace engine::ui
