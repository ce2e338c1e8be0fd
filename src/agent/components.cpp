#include "agent/components.hpp"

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
  return static_cast<float>(current) / static_cast<float>(max);
}

}  // namespace agent::components
