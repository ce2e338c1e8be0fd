// The rim of an outlined text: put `TextOutline` on any text entity (a UI
// text node or a world-space text) and its glyphs are drawn four more times
// in `color`, shifted by `width` logical pixels right, left, up and down,
// under the text itself. Nothing else is needed; nothing is cached.
#pragma once

#include <engine/render/types.hpp>

namespace text_outline {

struct TextOutline {
  /// Thickness of the rim in logical pixels, before the display's scale.
  float width = 1.0f;
  /// Colour of the rim; its alpha is multiplied by the text's own alpha.
  engine::render::Color color = engine::render::Color::black();

  friend bool operator==(const TextOutline&, const TextOutline&) = default;
};

}  // namespace text_outline
