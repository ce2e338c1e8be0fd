// The island's patrolling wolves as one session sees them: each walks its
// loop one step a beat; one that is attacked leaves its loop and hunts the
// player (it keeps to him until he leaves its sight, then walks back to
// where its loop left off); one that dies leaves the world and enters it
// again at its loop's start after a while. A wolf whose way is blocked
// waits for the next beat.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/devserver/game/combat.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/devserver/protocol/server_messages.hpp"

namespace devserver::game::wolves {

/// Beats a dead wolf stays away.
inline constexpr int kRespawnBeats = 30;

struct Wolf {
  std::size_t patrol = 0;
  protocol::Position position;
  /// The step of its loop it takes next.
  std::size_t next = 0;
  std::uint32_t health = combat::kWolfHitPoints;
  bool hunting = false;
  /// Beats until it enters the world again; 0 while it is in it.
  int away = 0;

  bool alive() const { return away == 0; }
  std::uint16_t id() const;
};

/// Whether someone else stands on a tile.
using Taken = std::function<bool(protocol::Position)>;

class Pack {
 public:
  Pack();

  const std::vector<Wolf>& wolves() const { return wolves_; }
  /// The living wolf with that agent id, or null.
  Wolf* find(std::uint16_t agent_id);
  /// The living wolves as they enter the world at the login.
  std::vector<protocol::ServerMessage> spawn() const;
  /// Whether a living wolf stands on `p`.
  bool occupies(protocol::Position p) const;

  /// One beat: every living wolf steps, the dead count down and come back.
  /// No wolf steps onto `player` or a tile `taken` says is taken.
  void beat(protocol::Position player, const Taken& taken,
            std::vector<protocol::ServerMessage>& out);
  /// Takes up to `damage` hit points from a living wolf, which then hunts;
  /// at 0 it leaves the world. Returns the points it lost.
  std::uint32_t wound(Wolf& wolf, std::uint32_t damage, std::vector<protocol::ServerMessage>& out);

 private:
  std::vector<Wolf> wolves_;
};

/// Where a patrol stands before it takes step `next` of its loop.
protocol::Position waypoint(const world::Patrol& patrol, std::size_t next);

/// Whether two tiles touch (on one floor, at most one step apart).
bool adjacent(protocol::Position a, protocol::Position b);

}  // namespace devserver::game::wolves
