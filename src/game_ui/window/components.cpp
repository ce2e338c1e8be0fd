#include "game_ui/window/components.hpp"

#include <cmath>

namespace game_ui::window {

std::string debug_float(float value) {
  std::string text = fmt::format("{}", value);
  // Whole numbers get their ".0" so the form reads as a float; "inf" and
  // "nan" stay as they are.
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string debug_vec2(engine::ui::Point p) {
  return fmt::format("Vec2({}, {})", debug_float(p.x), debug_float(p.y));
}

}  // namespace game_ui::window
