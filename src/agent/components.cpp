#include "agent/components.hpp"

namespace agent::components {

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
