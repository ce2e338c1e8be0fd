/*
 * Moves sprites from phase to phase as game time passes. The system at the end hands each animator
 * the frame's delta. The animator's tick feeds its timer, and when that fires it steps once,
 * passes over phases without a duration, takes the new phase's duration and looks up the sprite
 * indices, in that order, since each part reads the phase the one before it left. The constructor
 * does the same settling and lookup, so a new animator has its indices before its first tick.
 */
#include "core/animation.hpp"

#include <algorithm>
#include <limits>

#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>

namespace core::animation {

namespace {

using std::chrono::nanoseconds;

// Saturates above 9,223,372,036,854 ms, where multiplying by 1,000,000 would overflow the
// nanosecond count.
nanoseconds to_nanos(std::chrono::milliseconds ms) {
  constexpr auto limit = std::numeric_limits<nanoseconds::rep>::max() / 1'000'000;
  if (ms.count() > limit) return nanoseconds::max();
  return std::chrono::duration_cast<nanoseconds>(ms);
}

}  // namespace

bool PhaseTimer::tick(nanoseconds delta) {
  if (duration.count() <= 0) return false;
  // Comparing delta with the room left above elapsed avoids a signed overflow in the sum.
  elapsed = delta > nanoseconds::max() - elapsed ? nanoseconds::max() : elapsed + delta;
  if (elapsed < duration) return false;
  // With a duration of 100 ms, 90 ms elapsed and a delta of 250 ms, the timer fires once and keeps
  // 40 ms.
  elapsed %= duration;
  return true;
}

SpriteAnimator::SpriteAnimator(sprite::SpriteConfigHandle handle, std::uint32_t x, std::uint32_t y,
                               std::uint32_t z)
    : config(std::move(handle)), pattern_index{x, y, z} {
  const auto& anim = config->animation;
  const auto n = anim.phase_count();
  bool timed = false;
  if (n && *n != 0) {
    if (const auto* u = std::get_if<sprite::UniformAnimation>(&anim.form)) {
      timed = u->phase_duration.count() != 0;
    } else if (const auto* p = std::get_if<sprite::PhasedAnimation>(&anim.form)) {
      timed = std::ranges::any_of(p->phases, [](const auto& r) {
        return r != sprite::PhaseRange{0, 0};
      });
    }
  }
  // Without a timed phase the timer keeps its zero duration, which makes tick return early.
  if (timed) {
    settle_on_timed_phase();
    start_phase_timer();
  }
  update_layer_ids();
}

void SpriteAnimator::step() {
  const auto n = config->animation.phase_count();
  if (!n) return;
  const auto& loop = std::visit(
      [](const auto& form) -> const sprite::LoopType& {
        if constexpr (std::is_same_v<std::decay_t<decltype(form)>, std::monostate>) {
          // The visitor returns a reference, so the empty form needs an object that outlives the
          // call.
          static const sprite::LoopType kNone;
          return kNone;
        } else {
          return form.loop_type;
        }
      },
      config->animation.form);
  using Kind = sprite::LoopType::Kind;

  if (*n <= 1) {
    if (loop.kind == Kind::Counted) {
      ++loops_done;
      if (loops_done >= loop.count) finished = true;
    }
    return;
  }
  // At least two phases remain here, so neither the modulo nor *n - 1 meets a zero.
  switch (loop.kind) {
    case Kind::Infinite: phase = (phase + 1) % *n; break;
    // Three phases run 0, 1, 2, 1, 0, 1: the direction flips on reaching an end, so no end phase
    // comes twice in a row.
    case Kind::PingPong:
      if (reverse) {
        --phase;
        reverse = phase != 0;
      } else {
        ++phase;
        reverse = phase >= *n - 1;
      }
      break;
    case Kind::Counted:
      // Three phases with a count of 2 run 0, 1, 2, 0, 1, 2 and then finish, still on phase 2.
      if (phase + 1 < *n) {
        ++phase;
      } else if (++loops_done < loop.count) {
        phase = 0;
      } else {
        finished = true;
      }
      break;
  }
}

void SpriteAnimator::settle_on_timed_phase() {
  const auto& anim = config->animation;
  const auto n = anim.phase_count();
  // Twice the phase count is enough to pass every untimed phase even on a
  // ping-pong's way back.
  std::uint64_t budget = n ? 2 * std::uint64_t{*n} : 2;
  if (budget != 0) {
    while (!finished && !anim.is_timed(phase)) {
      step();
      if (--budget == 0) break;
    }
  }
  // A counted animation can run out on an untimed phase. If phases 0 and 1 are timed and 2 is not,
  // it ends on 1.
  if (finished && !anim.is_timed(phase) && phase != 0) {
    if (std::holds_alternative<sprite::PhasedAnimation>(anim.form)) {
      // End on the nearest earlier timed phase, or on 0 when there is none.
      std::uint32_t p = phase;
      do {
        --p;
      } while (p != 0 && !anim.is_timed(p));
      phase = p;
    } else {
      phase = 0;
    }
  }
}

bool SpriteAnimator::tick(nanoseconds delta) {
  if (timer.duration.count() == 0 || paused || finished) return false;
  if (!timer.tick(delta)) return false;
  step();
  settle_on_timed_phase();
  // Only the duration is replaced: the time left over in elapsed counts toward the new phase.
  timer.duration = to_nanos(config->animation.phase_duration(phase));
  update_layer_ids();
  return true;
}

void tick_sprite_animators(engine::World& world) {
  const auto* time = world.resource<engine::Time>();
  if (time == nullptr) return;
  const auto delta = time->delta();
  for (auto [animator] : world.query<SpriteAnimator>()) {
    // Ticking is bookkeeping; only a phase change is news for the readers.
    if (animator.bypass().tick(delta)) animator.set_changed();
  }
}

void SpriteAnimator::start_phase_timer() {
  timer = PhaseTimer{to_nanos(config->animation.phase_duration(phase)), nanoseconds{0}};
}

void SpriteAnimator::update_layer_ids() {
  layer_ids.fill(0);
  const auto shown = std::min<std::uint32_t>(config->layers, layer_ids.size());
  for (std::uint32_t l = 0; l < shown; ++l)
    layer_ids[l] = sprite::sprite_at(*config, phase, pattern_index, l);
}

}  // namespace core::animation
