// The map store: every tile the server has described around the character,
// with its items bottom to top and the creatures standing on it, plus the
// indexes from a creature's id to its entity and to its tile. Invariant: an
// id that `agent_positions` maps to p stands exactly once in tile p's
// creature list, and every change of a creature list puts its tile into
// `changed_stacks`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <engine/ecs/entity.hpp>

#include "agent/components.hpp"
#include "items/item.hpp"
#include "map/position.hpp"

namespace map::storage {

using agent::components::AgentId;
using position::Position;

/// One item on a tile, shared with whoever draws or shows it.
using ItemHandle = std::shared_ptr<const items::item::Item>;

/// The creatures of one tile, bottom to top. One id is kept without a
/// separate allocation: most tiles hold at most one creature.
class AgentList {
 public:
  std::span<const AgentId> view() const {
    return heap_.empty() ? std::span<const AgentId>(&one_, count_)
                         : std::span<const AgentId>(heap_);
  }
  std::size_t size() const { return heap_.empty() ? count_ : heap_.size(); }
  bool empty() const { return size() == 0; }
  /// Inserts `id` before index `index`, which must be at most `size()`.
  void insert(std::size_t index, AgentId id);
  /// Removes every occurrence of `id`, keeping the others' order; whether
  /// there was one.
  bool erase_all(AgentId id);
  /// The index of the first occurrence of `id`.
  std::optional<std::size_t> index_of(AgentId id) const;

  friend bool operator==(const AgentList& a, const AgentList& b) {
    const auto va = a.view();
    const auto vb = b.view();
    return std::equal(va.begin(), va.end(), vb.begin(), vb.end());
  }

 private:
  AgentId one_{};
  std::size_t count_ = 0;      // of `one_`, while `heap_` is empty
  std::vector<AgentId> heap_;  // every id, once there are two or more
};

/// One known tile.
struct MapTile {
  /// Bottom (index 0) to top.
  std::vector<ItemHandle> items;
  AgentList agents;
};

/// A hasher seeded at random on construction, so that positions chosen by
/// the server cannot be lined up to collide.
struct SeededHash {
  SeededHash();
  std::uint64_t seed = 0;
  std::size_t operator()(const Position& p) const noexcept;
  std::size_t operator()(AgentId id) const noexcept;
};

/// The map store (a resource).
class Map {
 public:
  std::unordered_map<Position, MapTile, SeededHash> tiles;
  std::unordered_map<AgentId, engine::Entity, SeededHash> agent_entities;
  std::unordered_map<AgentId, Position, SeededHash> agent_positions;
  std::unordered_set<Position, SeededHash> changed_stacks;

  /// Known, with a ground item and no item that forbids walking.
  bool can_walk(const Position& p) const;
  /// The sum, wrapping at 256, of the elevations of the first three items
  /// (bottom up) that have one; 0 for an unknown tile.
  std::uint8_t get_elevation(const Position& p) const;
  /// The first ground speed bottom up, for a walkable tile only.
  std::optional<std::uint16_t> get_tile_friction(const Position& p) const;
  /// The top item and its index from the bottom.
  std::optional<std::pair<ItemHandle, std::size_t>> peek_item(const Position& p) const;
  /// The creatures on the tile, bottom to top; empty for an unknown tile.
  std::span<const AgentId> agents_on(const Position& p) const;
  /// Records (or replaces) the entity of `id`; touches nothing else.
  void add_agent(AgentId id, engine::Entity entity);
  /// Puts `id` on the tile at `p`: at `stack` (clamped to the list) when
  /// given, else on top; a creature already there without a stack index,
  /// or already at the wanted index, stays where it is.
  void index_agent(AgentId id, const Position& p, std::optional<std::uint8_t> stack);
  /// Takes `id` off its tile; the tile stays, `agent_entities` is untouched.
  void unindex_agent(AgentId id);

 private:
  const MapTile* find(const Position& p) const;
  void remove_from_tile(AgentId id, const Position& p);
};

}  // namespace map::storage
