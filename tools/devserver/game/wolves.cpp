/*
 * Keeps the wolves, one for each patrol, and moves them beat by beat. A wolf holds the index of
 * its patrol, which gives its agent id, name, start and route, so the patrols' order must not
 * change while a pack lives. Pack::wound sets a wolf hunting or, at 0 health, starts its time
 * away; Pack::beat then chases, walks the loop or brings the wolf back. Both change the state at
 * once and append the messages that tell the client.
 */
#include "tools/devserver/game/wolves.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "tools/devserver/game/creatures.hpp"
#include "tools/devserver/game/play.hpp"

namespace devserver::game::wolves {

namespace {

using protocol::Position;
using protocol::WalkDirection;

int sign(int v) { return (v > 0) - (v < 0); }

// North is negative y. (0, 0) would come out as South, so callers must rule it out.
WalkDirection direction_of(int dx, int dy) {
  using enum WalkDirection;
  if (dx == 0) return dy < 0 ? North : South;
  if (dy == 0) return dx < 0 ? West : East;
  if (dy < 0) return dx < 0 ? NorthWest : NorthEast;
  return dx < 0 ? SouthWest : SouthEast;
}

}  // namespace

std::uint16_t Wolf::id() const { return world::patrols()[patrol].agent_id; }

// The tile reached after the first `next` steps of the route; 0 gives the start.
Position waypoint(const world::Patrol& patrol, std::size_t next) {
  Position p = patrol.start;
  for (std::size_t i = 0; i < next && i < patrol.route.size(); ++i)
    p = world::step(p, patrol.route[i]);
  return p;
}

// Diagonal neighbours count, and so does the very same tile.
bool adjacent(Position a, Position b) {
  return a.z == b.z && std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

Pack::Pack() {
  const auto& patrols = world::patrols();
  for (std::size_t i = 0; i < patrols.size(); ++i) wolves_.push_back(Wolf{i, patrols[i].start});
}

Wolf* Pack::find(std::uint16_t agent_id) {
  const auto it =
      std::ranges::find_if(wolves_, [&](const Wolf& w) { return w.alive() && w.id() == agent_id; });
  return it == wolves_.end() ? nullptr : &*it;
}

std::vector<protocol::ServerMessage> Pack::spawn() const {
  std::vector<protocol::ServerMessage> out;
  for (const Wolf& w : wolves_) {
    if (!w.alive()) continue;
    const auto& patrol = world::patrols()[w.patrol];
    out.emplace_back(creatures::spawn(w.id(), patrol.name, w.position, world::kWolfSpeed));
  }
  return out;
}

bool Pack::occupies(Position p) const {
  return std::ranges::any_of(wolves_, [&](const Wolf& w) { return w.alive() && w.position == p; });
}

void Pack::beat(Position player, const Taken& taken, std::vector<protocol::ServerMessage>& out) {
  // Asks for the wolves' places as they are now, so a wolf moved earlier in this beat blocks its
  // new tile and two never step onto one.
  const auto free = [&](Position to) {
    return world::walkable(to) && to != player && !taken(to) && !occupies(to);
  };
  for (Wolf& wolf : wolves_) {
    const world::Patrol& patrol = world::patrols()[wolf.patrol];
    if (!wolf.alive()) {
      // Back at the loop's start once its time is up and the tile is free.
      if (wolf.away > 1 || !free(patrol.start)) {
        // Stops at 1 rather than 0, so a wolf whose start tile is taken tries again each beat.
        wolf.away = std::max(1, wolf.away - 1);
        continue;
      }
      wolf = Wolf{wolf.patrol, patrol.start};
      out.emplace_back(creatures::spawn(wolf.id(), patrol.name, wolf.position, world::kWolfSpeed));
      continue;
    }
    // Once it loses sight of the player it heads back to the waypoint it left, as `next` stood
    // still during the hunt.
    if (wolf.hunting && !play::in_view(player, wolf.position)) wolf.hunting = false;
    std::optional<WalkDirection> direction;
    Position goal = wolf.position;
    if (wolf.hunting) {
      if (adjacent(wolf.position, player)) continue;
      goal = player;
    } else if (const Position back = waypoint(patrol, wolf.next); back != wolf.position) {
      goal = back;
    } else {
      direction = patrol.route[wolf.next];
    }
    if (!direction) {
      // Straight at the goal, else along one of the two axes.
      const int dx = sign(goal.x - wolf.position.x);
      const int dy = sign(goal.y - wolf.position.y);
      const std::array<std::pair<int, int>, 3> tries{{{dx, dy}, {dx, 0}, {0, dy}}};
      for (const auto& [x, y] : tries) {
        // With the goal due north, dx is 0 and the second try becomes (0, 0), which is no step.
        if ((x == 0 && y == 0) || !free(world::step(wolf.position, direction_of(x, y)))) continue;
        direction = direction_of(x, y);
        break;
      }
      if (!direction) continue;
    } else if (!free(world::step(wolf.position, *direction))) {
      continue;
    }
    out.emplace_back(protocol::server::MoveAgent{wolf.id(), *direction, wolf.position, 0});
    // Must be worked out before the position changes. Only a step taken from the waypoint advances
    // `next`; steps of a hunt or of the way back do not.
    const bool on_loop = !wolf.hunting && waypoint(patrol, wolf.next) == wolf.position;
    wolf.position = world::step(wolf.position, *direction);
    if (on_loop) wolf.next = (wolf.next + 1) % patrol.route.size();
  }
}

std::uint32_t Pack::wound(Wolf& wolf, std::uint32_t damage,
                          std::vector<protocol::ServerMessage>& out) {
  // Capped at the health left, as the unsigned subtraction below would otherwise wrap around.
  const std::uint32_t lost = std::min(damage, wolf.health);
  wolf.health -= lost;
  wolf.hunting = true;
  out.emplace_back(
      protocol::server::AgentLifeUpdated{wolf.id(), wolf.health, combat::kWolfHitPoints});
  if (wolf.health == 0) {
    out.emplace_back(protocol::server::RemoveAgent{wolf.id()});
    // The dead wolf keeps its place in wolves_, and this countdown, run by beat, brings it back.
    wolf.away = kRespawnBeats;
    wolf.hunting = false;
  }
  return lost;
}

}  // namespace devserver::game::wolves
