#include <engine/ui/measure.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>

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
  const bool wrap = style.wrap == TextWrap::Word && std::isfinite(max_width);
  std::size_t widest = 0;
  std::size_t lines = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view paragraph = text.substr(start, end - start);
    ++lines;
    if (!wrap) {
      widest = std::max(widest, code_points(paragraph));
    } else {
      std::size_t line = 0;
      bool line_started = false;
      std::size_t word_start = 0;
      while (true) {
        const std::size_t word_end = std::min(paragraph.find(' ', word_start), paragraph.size());
        const std::size_t word = code_points(paragraph.substr(word_start, word_end - word_start));
        if (!line_started) {
          line = word;
          line_started = true;
        } else if (static_cast<float>(line + 1 + word) * advance <= max_width + kFitTolerance) {
          line += 1 + word;
        } else {
          widest = std::max(widest, line);
          ++lines;
          line = word;
        }
        if (word_end == paragraph.size()) break;
        word_start = word_end + 1;
      }
      widest = std::max(widest, line);
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return {static_cast<float>(widest) * advance, static_cast<float>(lines) * line_height_ * scale};
}

}  // namespace engine::ui
