// The colours every part of the game's interface shares: the two bevel greys
// and the label grey. A raised bevel is light on the top and left edges and
// dark on the right and bottom; a sunken one is the reverse, so a pressed
// button or an inset box reads as pushed into the panel.
#pragma once

#include <engine/ui/look.hpp>

namespace game_ui::style {

/// The light edge of a bevel, 117/255 grey.
inline constexpr engine::ui::Color kLightBevel{117 / 255.0f, 117 / 255.0f, 117 / 255.0f, 1};
/// The dark edge of a bevel, 37/255 grey.
inline constexpr engine::ui::Color kDarkBevel{37 / 255.0f, 37 / 255.0f, 37 / 255.0f, 1};
/// Label and body text, 192/255 grey.
inline constexpr engine::ui::Color kLabelGrey{192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1};

/// Light top and left, dark right and bottom.
constexpr engine::ui::BorderColor raised_bevel() {
  return {.top = kLightBevel, .right = kDarkBevel, .bottom = kDarkBevel, .left = kLightBevel};
}

/// Dark top and left, light right and bottom.
constexpr engine::ui::BorderColor sunken_bevel() {
  return {.top = kDarkBevel, .right = kLightBevel, .bottom = kLightBevel, .left = kDarkBevel};
}

}  // namespace game_ui::style
