// The fast per-thread random source for game-side randomness (animation
// timings and the like). Not for anything secret: each thread owns one small
// PCG generator seeded from the system's entropy on first use, so calls from
// different threads never contend or share a sequence.
#pragma once

#include <pcg_random.hpp>

#include <concepts>
#include <random>
#include <type_traits>

namespace engine {

/// The calling thread's generator (created and seeded at random on first use).
inline pcg32_fast& thread_random_generator() {
  thread_local pcg32_fast generator{pcg_extras::seed_seq_from<std::random_device>{}};
  return generator;
}

/// A uniform integer between `lo` and `hi`, both included. The bounds may come
/// in either order.
template <std::integral I>
requires(!std::same_as<std::remove_cv_t<I>, bool>) I random_range(I lo, I hi) {
  if (hi < lo) std::swap(lo, hi);
  // The standard distribution is defined only for the wider integer types;
  // draw in one of those and narrow the result, which is within [lo, hi].
  using Wide = std::conditional_t<std::is_signed_v<I>, long long, unsigned long long>;
  std::uniform_int_distribution<Wide> distribution(static_cast<Wide>(lo), static_cast<Wide>(hi));
  return static_cast<I>(distribution(thread_random_generator()));
}

}  // namespace engine
