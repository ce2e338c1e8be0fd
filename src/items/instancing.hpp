// The tiles whose drawn items are out of date, and their drawing. Whoever
// changes the items of a tile in the map store pushes its position at the
// back; the drawing of map items takes positions from the front and redraws
// each tile whole under one root entity per tile, so a position queued twice
// is simply drawn twice and ends with one root.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <unordered_map>

#include <engine/ecs/entity.hpp>

#include "map/position.hpp"

namespace engine {
class World;
}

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

/// The root entity under which each drawn tile's items hang, bottom item
/// first (a resource). It holds exactly the tiles that have drawn items.
struct ItemState {
  std::unordered_map<map::position::Position, engine::Entity> roots;
};

/// Redraws every queued tile whole (Update, in game, after the eviction):
/// drops what was drawn for it before, then hangs one drawable per item, or
/// a root holding the pieces of a cut item, under a new tile root at the
/// tile's corner on its floor's entity. A tile that is unknown or has no
/// items is left undrawn; a tile on a floor the map does not have is logged
/// and skipped.
void process_tile_changed(engine::World& world);

}  // namespace items::instancing
