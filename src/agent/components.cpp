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

// Each name function falls back to "Unknown" for a value cast from outside the
// declared range, so a debug form never reads past a table.

std::string_view kind_name(AgentKind kind) {
  switch (kind) {
    case AgentKind::Player: return "Player";
    case AgentKind::Creature: return "Creature";
    case AgentKind::Npc: return "Npc";
  }
  return "Unknown";
}

std::string_view facing_name(FacingDirection facing) {
  switch (facing) {
    case FacingDirection::North: return "North";
    case FacingDirection::East: return "East";
    case FacingDirection::South: return "South";
    case FacingDirection::West: return "West";
  }
  return "Unknown";
}

std::string_view walking_name(WalkingDirection direction) {
  switch (direction) {
    case WalkingDirection::North: return "North";
    case WalkingDirection::South: return "South";
    case WalkingDirection::East: return "East";
    case WalkingDirection::West: return "West";
    case WalkingDirection::NorthEast: return "NorthEast";
    case WalkingDirection::NorthWest: return "NorthWest";
    case WalkingDirection::SouthEast: return "SouthEast";
    case WalkingDirection::SouthWest: return "SouthWest";
  }
  return "Unknown";
}

}  // namespace agent::components
