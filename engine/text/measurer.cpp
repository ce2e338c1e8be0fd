/*
 * Measures by running the full layout and keeping only the size it reports.
 */
#include "engine/text/measurer.hpp"

namespace engine::text {

Size TextMeasurer::measure(std::string_view text, const TextStyle& style,
                           std::optional<float> max_width) const {
  return layout_text(text, style, max_width).size;
}

}  // namespace engine::text
