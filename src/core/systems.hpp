// The measured round trip to the game server. The connection task writes it
// from a worker thread each time the answer to a ping arrives and the frame
// loop reads it for display, so the value lives behind a shared atomic that
// both sides hold; plain relaxed loads and stores are all it needs.
// Pings go out on a 2 s timer of the fixed-step clock while the game runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include <engine/time/timer.hpp>

namespace engine {
class World;
}

namespace core::systems {

/// The shared round-trip value of a game connection.
using PingValue = std::shared_ptr<std::atomic<std::uint64_t>>;

/// The last measured round trip to the game server, in microseconds (0 until
/// one is measured).
struct PingState {
  PingValue value = std::make_shared<std::atomic<std::uint64_t>>(0);
};

/// How often a ping goes out while in the game.
inline constexpr std::chrono::seconds kPingInterval{2};

/// Paces the pings on the fixed-step clock; nothing elapsed at first.
struct PingTimer {
  engine::Timer timer{kPingInterval, engine::TimerMode::Repeating};
};

/// Fixed-step system, in the game only: advances `PingTimer` by the fixed
/// step and asks the server for a pong each time it comes round.
void send_ping(engine::World& world);

}  // namespace core::systems
