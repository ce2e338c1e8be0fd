/*
 * Finds walking routes with A* over the minimap cells and returns them as lists of directions. The
 * three compute functions differ in their early refusals, distance estimate and goal test, which
 * they hand to one shared search. That search takes its moves from successors, and the positions
 * it finds are checked for length and then turned into directions. No search keeps state between
 * calls.
 */
#include "player/pathfinding.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <queue>
#include <unordered_map>

#include <engine/ecs/world.hpp>

#include "network/events.hpp"

namespace player::pathfinding {

namespace {

struct Offset {
  WalkingDirection direction;
  int dx;
  int dy;
};

// The rows must stand in the order of the numeric values of WalkingDirection, because step uses
// the direction as an index. The same order decides which neighbour successors lists first, and so
// which of two equal ways is opened first.
constexpr std::array<Offset, 8> kOffsets{{
    {WalkingDirection::North, 0, -1},
    {WalkingDirection::South, 0, 1},
    {WalkingDirection::East, 1, 0},
    {WalkingDirection::West, -1, 0},
    {WalkingDirection::NorthEast, 1, -1},
    {WalkingDirection::NorthWest, -1, -1},
    {WalkingDirection::SouthEast, 1, 1},
    {WalkingDirection::SouthWest, -1, 1},
}};

struct Reached {
  std::uint64_t cost = 0;
  std::optional<Position> from;
};

// A* from `start`, never leaving the box of `kMaxSteps` tiles around it.
// Ties of estimated total cost go to the position opened first.
std::optional<std::vector<Position>> search(const Position& start,
                                            const std::function<int(const Position&)>& heuristic,
                                            const std::function<bool(const Position&)>& is_goal,
                                            const map::minimap::MinimapData& cells) {
  struct Open {
    std::uint64_t estimate;
    std::uint64_t order;
    std::uint64_t cost;
    Position position;
    bool operator>(const Open& o) const {
      // With std::greater the queue hands out the smallest estimate first. The order number is
      // unique, so the same input always gives the same path.
      return estimate != o.estimate ? estimate > o.estimate : order > o.order;
    }
  };
  std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
  std::unordered_map<Position, Reached> reached;
  std::uint64_t order = 0;
  reached[start] = Reached{0, std::nullopt};
  // The estimate must not be negative, as it is cast to unsigned, nor exceed the cost left.
  // Counting tiles meets this: a step costs at least 1 and shortens the distance by at most 1.
  open.push({static_cast<std::uint64_t>(heuristic(start)), order++, 0, start});
  while (!open.empty()) {
    const Open top = open.top();
    open.pop();
    if (top.cost != reached[top.position].cost) continue;  // a cheaper way was found since
    // The goal is tested when a position is taken out, not when it is opened, because until then a
    // cheaper way to it may still turn up.
    if (is_goal(top.position)) {
      std::vector<Position> path{top.position};
      // Follows the predecessors back to the start, the one entry without any. Its cost of 0 can't
      // be undercut, so it never gains one and the walk back ends.
      for (auto at = reached[top.position].from; at; at = reached[*at].from) path.push_back(*at);
      std::ranges::reverse(path);
      return path;
    }
    for (const auto& [next, step_cost] : successors(top.position, cells)) {
      if (chebyshev(start, next) > kMaxSteps) continue;
      const std::uint64_t cost = top.cost + step_cost;
      const auto it = reached.find(next);
      // At equal cost the predecessor found first stays.
      if (it != reached.end() && it->second.cost <= cost) continue;
      reached[next] = Reached{cost, top.position};
      open.push({cost + static_cast<std::uint64_t>(heuristic(next)), order++, cost, next});
    }
  }
  return std::nullopt;
}

std::optional<std::vector<WalkingDirection>> directions_within_limit(
    const std::optional<std::vector<Position>>& path) {
  // The path includes the start, so 51 positions make 50 steps. The search counts no steps; the
  // limit applies to the cheapest path it returns.
  if (!path || path->size() > static_cast<std::size_t>(kMaxSteps) + 1) return std::nullopt;
  return path_to_directions(*path);
}

bool next_to(const Position& a, const Position& b) { return a.z == b.z && chebyshev(a, b) == 1; }

}  // namespace

bool diagonal(WalkingDirection d) {
  return d == WalkingDirection::NorthEast || d == WalkingDirection::NorthWest ||
         d == WalkingDirection::SouthEast || d == WalkingDirection::SouthWest;
}

int chebyshev(const Position& a, const Position& b) {
  return std::max(std::abs(int{a.x} - int{b.x}), std::abs(int{a.y} - int{b.y}));
}

bool within_one(const Position& a, const Position& b) { return a.z == b.z && chebyshev(a, b) <= 1; }

std::optional<Position> step(const Position& from, WalkingDirection direction) {
  const auto& offset = kOffsets[static_cast<std::size_t>(direction) % kOffsets.size()];
  // Computed as int so that leaving the map shows as -1 or 65536 instead of wrapping to the
  // opposite edge.
  const int x = int{from.x} + offset.dx;
  const int y = int{from.y} + offset.dy;
  if (x < 0 || x > 0xFFFF || y < 0 || y > 0xFFFF) return std::nullopt;
  return Position{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), from.z};
}

std::vector<std::pair<Position, std::uint32_t>> successors(const Position& p,
                                                           const map::minimap::MinimapData& cells) {
  std::vector<std::pair<Position, std::uint32_t>> out;
  out.reserve(kOffsets.size());
  for (const auto& offset : kOffsets) {
    const auto next = step(p, offset.direction);
    if (!next) continue;
    const auto cell = cells.get_tile(*next);
    std::uint32_t cost = kUnseenCost;
    if (cell && cell->known) {
      // A known tile with speed 0 is blocked. Letting it through would also make a step free.
      if (cell->speed == 0) continue;
      cost = cell->speed;
    }
    // Around a corner on unseen ground two straight steps cost 10 + 10 = 20 and the diagonal 30,
    // so a diagonal wins only where the straight ways are blocked or dearer.
    if (diagonal(offset.direction)) cost *= 3;
    out.emplace_back(*next, cost);
  }
  return out;
}

std::optional<std::vector<WalkingDirection>> compute_path(const Position& start,
                                                          const Position& goal,
                                                          const map::minimap::MinimapData& cells) {
  // Refuses hopeless goals before any search, since a step changes neither the floor nor the
  // distance by more than one tile. A start equal to the goal passes and yields an empty list.
  if (start.z != goal.z || chebyshev(start, goal) > kMaxSteps) return std::nullopt;
  return directions_within_limit(search(
      start, [&](const Position& p) { return chebyshev(p, goal); },
      [&](const Position& p) { return p == goal; }, cells));
}

std::optional<std::vector<WalkingDirection>> compute_path_to_adjacent(
    const Position& start, const Position& target, const map::minimap::MinimapData& cells) {
  if (start == target || next_to(start, target)) return std::vector<WalkingDirection>{};
  // One tile more than kMaxSteps is allowed because the walk stops beside the target: at distance
  // 51, 50 steps can be enough.
  if (start.z != target.z || chebyshev(start, target) > kMaxSteps + 1) return std::nullopt;
  return directions_within_limit(search(
      start, [&](const Position& p) { return std::max(chebyshev(p, target) - 1, 0); },
      [&](const Position& p) { return next_to(p, target); }, cells));
}

std::optional<std::vector<WalkingDirection>> compute_path_adjacent_to_both(
    const Position& start, const Position& a, const Position& b,
    const map::minimap::MinimapData& cells) {
  if (a.z != b.z || start.z != a.z) return std::nullopt;
  // Tiles more than 2 apart share no tile within one of both. With x at 10 and 12, x = 11 serves
  // both; with 10 and 13 nothing does.
  if (chebyshev(a, b) > 2) return std::nullopt;
  if (within_one(start, a) && within_one(start, b)) return std::vector<WalkingDirection>{};
  // The farther of the two decides how many steps are left at least. Clamping at 0 covers standing
  // on a or b, where the distance less one would be -1.
  const auto rest = [&](const Position& p) {
    return std::max(std::max(chebyshev(p, a) - 1, 0), std::max(chebyshev(p, b) - 1, 0));
  };
  if (rest(start) > kMaxSteps) return std::nullopt;
  return directions_within_limit(search(
      start, rest, [&](const Position& p) { return within_one(p, a) && within_one(p, b); }, cells));
}

std::vector<WalkingDirection> path_to_directions(const std::vector<Position>& path) {
  std::vector<WalkingDirection> out;
  for (std::size_t i = 1; i < path.size(); ++i) {
    // The cast through 16 bits makes the difference signed: 9 - 10 becomes 65535 and then -1.
    const auto dx =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(path[i].x - path[i - 1].x));
    const auto dy =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(path[i].y - path[i - 1].y));
    // North is the real answer for dx 0, dy -1 and also what remains for a pair that is not one
    // step apart, so the positions must be neighbours in sequence.
    WalkingDirection d = WalkingDirection::North;
    if (dx == 1) {
      d = dy == -1  ? WalkingDirection::NorthEast
          : dy == 0 ? WalkingDirection::East
          : dy == 1 ? WalkingDirection::SouthEast
                    : WalkingDirection::North;
    } else if (dx == -1) {
      d = dy == -1  ? WalkingDirection::NorthWest
          : dy == 0 ? WalkingDirection::West
          : dy == 1 ? WalkingDirection::SouthWest
                    : WalkingDirection::North;
    } else if (dx == 0 && dy == 1) {
      d = WalkingDirection::South;
    }
    out.push_back(d);
  }
  return out;
}

const map::minimap::MinimapData& known_cells(const engine::World& world) {
  // Static, so that the reference returned without a minimap stays valid after the call.
  static const map::minimap::MinimapData kNone;
  const auto* cells = world.resource<map::minimap::MinimapData>();
  return cells ? *cells : kNone;
}

void no_way(engine::Commands& commands) {
  commands.trigger(network::events::ShowTextMessage{
      {"There is no way.", core::text::TextMessageType::ActionDenied}});
}

}  // namespace player::pathfinding
