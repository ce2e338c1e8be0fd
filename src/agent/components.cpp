#include "agent/components.hpp"

#include <algorithm>

namespace agent::components {

std::uint8_t health_band(float ratio) {
  // Comparisons with NaN are false, so it falls through to 0.
  if (ratio >= 0.9F) return 4;
  if (ratio >= 0.6F) return 3;
  if (ratio >= 0.5F) return 2;
  if (ratio >= 0.3F) return 1;
  return 0;
}

float bar_ratio(std::uint32_t current, std::uint32_t max) {
  if (max == 0) return 0.0F;
  // A current above the maximum fills the frame and no more: an unbounded
  // fill would reach across the game view.
  return std::min(1.0F, static_cast<float>(current) / static_cast<float>(max));
}

}  // namespace agent::components
