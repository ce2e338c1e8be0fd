// The tiles whose drawn items are out of date. Whoever changes the items of a
// tile in the map store pushes its position at the back; the drawing of map
// items takes positions from the front and redraws each tile whole, so a
// position queued twice is simply drawn twice.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "map/position.hpp"

namespace items::instancing {

/// First-in first-out queue of tile positions to redraw (a resource).
struct ChangedTileQueue {
  std::deque<map::position::Position> positions;

  /// Queues `position` at the back.
  void push(const map::position::Position& position) { positions.push_back(position); }
  /// Takes the position at the front, or nothing when the queue is empty.
  std::optional<map::position::Position> pop() {
    if (positions.empty()) return std::nullopt;
    const auto front = positions.front();
    positions.pop_front();
    return front;
  }
  bool empty() const { return positions.empty(); }
  std::size_t size() const { return positions.size(); }
};

}  // namespace items::instancing
