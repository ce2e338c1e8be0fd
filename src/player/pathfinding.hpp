// Path search on the minimap cells: tiles seen and blocked are never
// entered, tiles never seen count as walkable at a flat cost, diagonal steps
// cost three times a straight one. Every search stays inside the box of 50
// tiles around its start: no accepted path (at most 50 steps) can leave it,
// and a goal that cannot be reached ends the search there instead of
// spreading over the whole floor of never-seen tiles.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "agent/components.hpp"
#include "map/minimap.hpp"
#include "map/position.hpp"

namespace engine {
class World;
class Commands;
}  // namespace engine

namespace player::pathfinding {

using agent::components::WalkingDirection;
using map::position::Position;

/// The destination of the automatic walk under way (a resource, present only
/// during one).
struct AutoWalkTarget {
  Position position;
  friend bool operator==(const AutoWalkTarget&, const AutoWalkTarget&) = default;
};

/// The most steps a path may take, and the box around the start it stays in.
inline constexpr int kMaxSteps = 50;

/// The step cost of a tile never seen (or outside every minimap chunk).
inline constexpr std::uint32_t kUnseenCost = 10;

/// The neighbour one step in `direction`, or none when x or y would wrap
/// past 0 or 65535.
std::optional<Position> step(const Position& from, WalkingDirection direction);

/// The neighbours that may be entered from `p`, each with its step cost, in
/// the order North, South, East, West, NorthEast, NorthWest, SouthEast,
/// SouthWest.
std::vector<std::pair<Position, std::uint32_t>> successors(const Position& p,
                                                           const map::minimap::MinimapData& cells);

/// A path that ends on `goal`; none when there is no way within the limits.
std::optional<std::vector<WalkingDirection>> compute_path(const Position& start,
                                                          const Position& goal,
                                                          const map::minimap::MinimapData& cells);

/// A path that ends next to `target` (not on it); empty when already there.
std::optional<std::vector<WalkingDirection>> compute_path_to_adjacent(
    const Position& start, const Position& target, const map::minimap::MinimapData& cells);

/// A path that ends within one tile of both `a` and `b`.
std::optional<std::vector<WalkingDirection>> compute_path_adjacent_to_both(
    const Position& start, const Position& a, const Position& b,
    const map::minimap::MinimapData& cells);

/// The walking direction of each step of a path of positions.
std::vector<WalkingDirection> path_to_directions(const std::vector<Position>& path);

/// max(|dx|, |dy|), floors not looked at.
int chebyshev(const Position& a, const Position& b);

/// On `b` or on one of its eight neighbours, on its floor.
bool within_one(const Position& a, const Position& b);

/// A step on both axes at once.
bool diagonal(WalkingDirection d);

/// The minimap cells the searches read; none known without a minimap.
const map::minimap::MinimapData& known_cells(const engine::World& world);

/// Tells the player that no path was found.
void no_way(engine::Commands& commands);

}  // namespace player::pathfinding
