// Text measuring for UI layout: the size a text takes in a style, with or
// without a width to wrap at. It is exactly the size `layout_text` gives,
// so a node sized by measuring holds the laid-out text without re-wrapping.
#pragma once

#include <optional>
#include <string_view>

#include "engine/text/layout.hpp"
#include "engine/text/style.hpp"

namespace engine::text {

/// Measures texts with the real fonts (FreeType + HarfBuzz).
class TextMeasurer {
 public:
  /// The text's width (its widest line) and height (lines x line height),
  /// wrapping at `max_width` when the style wraps.
  Size measure(std::string_view text, const TextStyle& style, std::optional<float> max_width) const;
};

}  // namespace engine::text
