// The arithmetic of a creature's step: how long it lasts for a speed and a
// ground speed, where it leads and which way the creature then faces, where
// a tile is drawn, and where a gliding creature is drawn and keyed for the
// draw order at a share of its step. All in 32-bit floats with the
// single-precision functions, so every client rounds the same way.
#pragma once

#include <array>
#include <cstdint>

#include "agent/components.hpp"
#include "map/position.hpp"

namespace agent::glide {

/// The step time in whole milliseconds for a creature's `speed` onto ground of
/// `ground_speed`, rounded up to 50 ms; saturating at the 32-bit limit.
std::uint32_t step_duration(std::uint16_t speed, std::uint16_t ground_speed);

/// The longest a step is ever played, in milliseconds. Ordinary steps take
/// well under two seconds, a slowed creature's a few; only a speed next to 0
/// asks for more, and no step may hold a creature still for minutes.
inline constexpr std::uint32_t kMaxStepMs = 30'000;

/// `ms` at most `kMaxStepMs`; the first time the bound bites it is logged.
std::uint32_t bounded_step_ms(std::uint64_t ms);

/// How long a step onto ground of `ground_speed` is played: 0 for a speed of
/// 0 (a creature that cannot walk is placed at once, never held for the
/// formula's longest step), else `step_duration`, bounded.
std::uint32_t played_step_ms(std::uint16_t speed, std::uint16_t ground_speed);

/// Where a step from `from` in `direction` leads (coordinates wrap at 16
/// bits, the floor stays) and which way the creature then faces.
struct StepTarget {
  map::position::Position to;
  components::FacingDirection facing = components::FacingDirection::North;
  friend bool operator==(const StepTarget&, const StepTarget&) = default;
};
StepTarget step_target(const map::position::Position& from, components::WalkingDirection direction);

/// The drawn corner of a tile under a pile of `elevation`, in game-camera
/// units relative to its floor: each floor above the ground one tile further
/// left and up, a pile lifting it left and up by its height.
std::array<float, 2> place(const map::position::Position& tile, std::uint8_t elevation);

/// A creature at share `t` of its step from `from` to `to`.
struct GlidePoint {
  /// The translation, on whole units, with `elevation` applied.
  std::array<float, 2> translation{};
  /// The tile the draw order keys it to, on `to`'s floor.
  map::position::Position draw_tile;
  /// 128 + slot, or 32 + slot on the corner tile of a diagonal step.
  float sub = 0.0F;
};

/// Share of a step: elapsed / duration in float seconds, 1 for no duration.
float progress(std::int64_t elapsed_ns, std::int64_t duration_ns);

/// The draw-order `sub` of a creature standing at stacking slot `slot`.
float standing_sub(std::uint32_t slot);

/// Where the creature is drawn and keyed at share `t`; `elevation` is the
/// pile height that applies at `t` (the source's up to half-way, then the
/// destination's).
GlidePoint glide(const map::position::Position& from, const map::position::Position& to, float t,
                 std::uint8_t elevation, std::uint32_t slot);

}  // namespace agent::glide
