// A tile position of the world: x and y on the grid, z the floor (0 to 15,
// 7 is the ground). On the game protocol it takes 5 bytes.
#pragma once

#include <cstdint>
#include <functional>

#include <fmt/format.h>

namespace map::position {

struct Position {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint8_t z = 0;

  friend constexpr bool operator==(const Position&, const Position&) = default;
  friend constexpr auto operator<=>(const Position&, const Position&) = default;
};

/// Debug form, as log lines print it: "Position { x: 1, y: 2, z: 7 }".
std::string debug_form(const Position& p);

}  // namespace map::position

template <>
struct std::hash<map::position::Position> {
  std::size_t operator()(const ::map::position::Position& p) const noexcept {
    return (std::size_t{p.x} << 24) ^ (std::size_t{p.y} << 8) ^ p.z;
  }
};

/// Display form: "Tile(1, 2, 7)".
template <>
struct fmt::formatter<map::position::Position> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const map::position::Position& p, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "Tile({}, {}, {})", p.x, p.y, p.z);
  }
};
