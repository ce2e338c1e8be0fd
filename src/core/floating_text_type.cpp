/*
 * Turns a floating text's type into the name its formatter prints; a value outside the enumerators
 * gives "Unknown".
 */
#include "core/floating_text_type.hpp"

namespace core::floating_text {

std::string_view floating_type_name(FloatingTextType type) {
  switch (type) {
    case FloatingTextType::HitPoints: return "HitPoints";
    case FloatingTextType::PlayerMessage: return "PlayerMessage";
    case FloatingTextType::CreatureSay: return "CreatureSay";
  }
  return "Unknown";
}

}  // namespace core::floating_text
