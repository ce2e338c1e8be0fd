// Stepping a sprite's animation: the phase, loop and timer rules of one
// animated sprite, the sprite indices of its current phase, and the per-frame
// system that ticks every animator with the frame's game time. An animator is
// marked changed only in frames where its phase moved, so the drawing code
// rewrites its GPU records only then.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "core/sprite.hpp"

namespace engine {
class World;
}

namespace core::animation {

/// A repeating timer with nanosecond precision.
struct PhaseTimer {
  std::chrono::nanoseconds duration{0};
  std::chrono::nanoseconds elapsed{0};

  /// Adds `delta`. When the elapsed time reaches the duration the timer fires
  /// once, however many durations passed, and keeps only the time beyond the
  /// last whole duration. A zero duration never fires.
  bool tick(std::chrono::nanoseconds delta);
};

/// The animation state of one drawn sprite.
struct SpriteAnimator {
  /// Time spent in the current phase; its duration is the phase's. Zero
  /// means the animator never advances.
  PhaseTimer timer;
  sprite::SpriteConfigHandle config;
  /// Sprite indices of layers 0 to 5 in the current phase; unused layers are 0.
  std::array<std::uint32_t, 6> layer_ids{};
  std::uint32_t phase = 0;
  /// The pattern variant (x, y, z), fixed at creation.
  sprite::Pattern pattern_index{};
  /// Completed loops of a counted animation.
  std::uint32_t loops_done = 0;
  /// Set by users; a paused animator keeps its phase and timer.
  bool paused = false;
  /// A ping-pong animation is running backward.
  bool reverse = false;
  /// A counted animation has run all its loops; it never advances again.
  bool finished = false;

  /// Starts on the first timed phase (if any) with a fresh timer.
  SpriteAnimator(sprite::SpriteConfigHandle config, std::uint32_t x, std::uint32_t y,
                 std::uint32_t z);

  /// Advances one phase by the loop rules.
  void step();
  /// Moves forward over phases whose duration is always zero.
  void settle_on_timed_phase();
  /// Advances by one frame's game time. True when the phase timer fired: the
  /// phase, its duration and `layer_ids` were updated and the caller should
  /// count the animator as changed. At most one timed phase per call.
  bool tick(std::chrono::nanoseconds delta);

 private:
  void update_layer_ids();
  void start_phase_timer();
};

/// The set holding `tick_sprite_animators`; systems that copy changed
/// animators into GPU records run after it.
struct AnimationSet {};

/// Advances every `SpriteAnimator` component by the frame's delta time and
/// marks changed exactly those whose phase timer fired.
void tick_sprite_animators(engine::World& world);

}  // namespace core::animation
