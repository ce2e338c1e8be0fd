/*
 * Pure step arithmetic, apart from one flag that limits a warning to a single line. Speed and
 * ground speed become a duration, elapsed time becomes a share of it, and that share places the
 * creature between two tile corners. The same interpolated point, before elevation is added, picks
 * the tile and sub value used for draw order, so a pile shifts the picture but not the sorting.
 */
#include "agent/glide.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "logging.hpp"
#include "map/draw_order.hpp"

namespace agent::glide {

namespace {

using components::FacingDirection;
using components::WalkingDirection;
using map::position::Position;

// Floats to whole units of a 16-bit coordinate: clamped, NaN as 0.
std::uint16_t to_coordinate(float v) {
  // Negated so that NaN, which fails every comparison, lands here with the negatives; casting
  // either to an unsigned type would be undefined.
  if (!(v >= 0.0F)) return 0;
  if (v >= 65535.0F) return 65535;
  return static_cast<std::uint16_t>(v);
}

// A server that asks for one overlong step asks for many: one line says so.
std::atomic<bool> long_step_logged{false};

// Floor 7 gives 0, floor 6 gives 32 and floor 0 gives 224; floors past 7 go negative.
float floor_offset(std::uint8_t z) { return static_cast<float>(224 - 32 * static_cast<int>(z)); }

}  // namespace

std::uint32_t step_duration(std::uint16_t speed, std::uint16_t ground_speed) {
  // Speed 220 gives k = 500; ground speed 160 then gives 160000 / 500 = 320, rounded up to 350 ms.
  // At speed 0 the formula falls to about -23, and the floor of 1 below keeps the division
  // positive.
  const float k_raw =
      std::roundf(std::log(static_cast<float>(speed) + 261.29F) * 857.36F + -4795.0088F);
  // max with NaN first gives 1.0, as a not-a-number result must.
  const float k = std::fmax(1.0F, k_raw);
  const float q = std::floor(static_cast<float>(ground_speed) * 1000.0F / k);
  const float ms = std::ceil(q / 50.0F) * 50.0F;
  if (!(ms >= 0.0F)) return 0;
  // 4294967040 is the largest float below 2^32; anything above it would not fit the cast.
  if (ms > 4294967040.0F) return 4294967295U;
  return static_cast<std::uint32_t>(ms);
}

std::uint32_t bounded_step_ms(std::uint64_t ms) {
  if (ms <= kMaxStepMs) return static_cast<std::uint32_t>(ms);
  // exchange returns the old value, so just one caller logs even when several threads get here
  // together.
  if (!long_step_logged.exchange(true)) {
    logging::logger("agent::glide")
        ->warn("a step of {} ms is longer than any walk; steps are cut to {} ms", ms, kMaxStepMs);
  }
  return kMaxStepMs;
}

std::uint32_t played_step_ms(std::uint16_t speed, std::uint16_t ground_speed) {
  if (speed == 0) return 0;
  return bounded_step_ms(step_duration(speed, ground_speed));
}

StepTarget step_target(const Position& from, WalkingDirection direction) {
  const auto x = from.x;
  const auto y = from.y;
  // The sum is made in int and cut to 16 bits, so a step west from x = 0 leads to 65535.
  const auto at = [&](int dx, int dy) {
    return Position{static_cast<std::uint16_t>(x + dx), static_cast<std::uint16_t>(y + dy), from.z};
  };
  switch (direction) {
    case WalkingDirection::North: return {at(0, -1), FacingDirection::North};
    case WalkingDirection::South: return {at(0, 1), FacingDirection::South};
    case WalkingDirection::East: return {at(1, 0), FacingDirection::East};
    case WalkingDirection::West: return {at(-1, 0), FacingDirection::West};
    case WalkingDirection::NorthEast: return {at(1, -1), FacingDirection::East};
    case WalkingDirection::NorthWest: return {at(-1, -1), FacingDirection::West};
    case WalkingDirection::SouthEast: return {at(1, 1), FacingDirection::East};
    case WalkingDirection::SouthWest: return {at(-1, 1), FacingDirection::West};
  }
  // A value from outside the enumeration goes nowhere.
  return {from, FacingDirection::North};
}

std::array<float, 2> place(const Position& tile, std::uint8_t elevation) {
  return map::draw_order::tile_corner(tile, elevation);
}

float progress(std::int64_t elapsed_ns, std::int64_t duration_ns) {
  if (duration_ns <= 0) return 1.0F;
  const auto seconds = [](std::int64_t ns) {
    const std::int64_t whole = ns / 1'000'000'000;  // apart, so large values keep precision
    return static_cast<float>(whole) + static_cast<float>(ns % 1'000'000'000) / 1e9F;
  };
  // Not capped at 1: a step that overran gives more, and callers have to allow for that.
  return seconds(elapsed_ns) / seconds(duration_ns);
}

float standing_sub(std::uint32_t slot) {
  return 128.0F + static_cast<float>(std::min<std::uint32_t>(slot, 15));
}

GlidePoint glide(const Position& from, const Position& to, float t, std::uint8_t elevation_units,
                 std::uint32_t slot) {
  const auto elevation = static_cast<float>(elevation_units);
  const auto [fx, fy] = place(from, 0);
  const auto [tx, ty] = place(to, 0);
  const float px = tx * t + fx * (1.0F - t);
  const float py = ty * t + fy * (1.0F - t);

  GlidePoint point;
  point.translation = {std::roundf(px - elevation), std::roundf(py + elevation)};
  // The tile under the glide point, leaning towards the larger coordinates.
  const float c = floor_offset(to.z);
  // Adding 31 before dividing by 32 moves on to the next tile one unit past a corner: px + c =
  // 3200 gives tile 100, 3201 already gives 101.
  point.draw_tile = Position{to_coordinate(std::floor((px + 31.0F + c) * 0.03125F)),
                             to_coordinate(std::floor((c - (py - 31.0F)) * 0.03125F)), to.z};
  // draw_tile carries the target's floor, so after a floor change matching x and y alone do not
  // make it the source tile.
  const bool at_source =
      point.draw_tile.x == from.x && point.draw_tile.y == from.y && to.z == from.z;
  const bool at_target = point.draw_tile.x == to.x && point.draw_tile.y == to.y;
  const float base = static_cast<float>(std::min<std::uint32_t>(slot, 15));
  point.sub = (at_source || at_target) ? base + 128.0F : base + 32.0F;
  return point;
}

}  // namespace agent::glide
