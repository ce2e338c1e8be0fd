// The ping: the last measured round trip to the game server, shared with the
// connection task that measures it, and the timer that paces the pings while
// the game runs. The round trip is a single atomic word: the task stores it
// from its own thread, the frame loop loads it, no other ordering is needed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include <engine/time/timer.hpp>

namespace core::systems {

/// The last round trip to the game server in microseconds (0 before the first
/// answer and after a session ends). Copies share one value.
struct PingState {
  std::shared_ptr<std::atomic<std::uint64_t>> round_trip_us = std::make_shared<std::atomic<std::uint64_t>>(0);

  std::uint64_t load() const { return round_trip_us->load(std::memory_order_relaxed); }
  void store(std::uint64_t micros) const { round_trip_us->store(micros, std::memory_order_relaxed); }
};

/// How often a ping goes out while in the game.
inline constexpr std::chrono::seconds kPingInterval{2};

/// Paces the pings on the fixed-step clock.
struct PingTimer {
  engine::Timer timer{kPingInterval, engine::TimerMode::Repeating};
};

}  // namespace core::systems
