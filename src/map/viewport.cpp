#include "map/viewport.hpp"

#include <algorithm>

namespace map::viewport {

TileWindow window_of(const Position& center, std::uint8_t floor) {
  const std::int64_t d = std::int64_t{center.z} - floor;
  const std::int64_t x = std::int64_t{center.x} + d;
  const std::int64_t y = std::int64_t{center.y} + d;
  return {std::max<std::int64_t>(x - 8, 0), std::max<std::int64_t>(x + 9, 0), std::max<std::int64_t>(y - 6, 0),
          std::max<std::int64_t>(y + 7, 0)};
}

}  // namespace map::viewport
