/*
 * Formats a position for logs; fmt prints the 8-bit z as a number.
 */
#include "map/position.hpp"

namespace map::position {

std::string debug_form(const Position& p) {
  return fmt::format("Position {{ x: {}, y: {}, z: {} }}", p.x, p.y, p.z);
}

}  // namespace map::position
