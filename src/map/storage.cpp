/*
 * Keeps tiles and creature indexes in step. index_agent and unindex_agent are the two ways a
 * creature enters or leaves a tile's list; both go through agent_positions to find the old tile
 * and record each touched tile in changed_stacks for later renumbering. The read-only queries
 * share find, and treat an unknown tile as empty or not walkable.
 */
#include "map/storage.hpp"

#include <algorithm>
#include <engine/tasks/random.hpp>

namespace map::storage {

using items::item::ItemFlag;

namespace {

// The finaliser of SplitMix64: every input bit reaches every output bit.
std::uint64_t mix(std::uint64_t v) {
  // Adding the constant first keeps an input of 0 from coming out as 0. Each step can be undone,
  // so different inputs give different results.
  v += 0x9E3779B97F4A7C15ULL;
  v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ULL;
  v = (v ^ (v >> 27)) * 0x94D049BB133111EBULL;
  return v ^ (v >> 31);
}

}  // namespace

void AgentList::insert(std::size_t index, AgentId id) {
  // The first creature goes into one_, and the index does not matter in an empty list.
  if (heap_.empty() && count_ == 0) {
    one_ = id;
    count_ = 1;
    return;
  }
  // A second creature moves the list to heap_. From here count_ is stale and ignored until
  // erase_all shrinks the list again.
  if (heap_.empty()) heap_.push_back(one_);
  heap_.insert(heap_.begin() + static_cast<std::ptrdiff_t>(std::min(index, heap_.size())), id);
}

bool AgentList::erase_all(AgentId id) {
  if (heap_.empty()) {
    if (count_ == 1 && one_ == id) {
      count_ = 0;
      return true;
    }
    return false;
  }
  if (std::erase(heap_, id) == 0) return false;
  // Back to one or no creature: the survivor returns to one_ and heap_ must be emptied, since an
  // empty heap_ is what makes view() read one_.
  if (heap_.size() <= 1) {
    count_ = heap_.size();
    if (count_ == 1) one_ = heap_.front();
    heap_.clear();
  }
  return true;
}

std::optional<std::size_t> AgentList::index_of(AgentId id) const {
  const auto ids = view();
  const auto it = std::ranges::find(ids, id);
  if (it == ids.end()) return std::nullopt;
  return static_cast<std::size_t>(it - ids.begin());
}

SeededHash::SeededHash()
    : seed(engine::thread_random_generator()() |
           (std::uint64_t{engine::thread_random_generator()()} << 32)) {}

std::size_t SeededHash::operator()(const Position& p) const noexcept {
  // x takes bits 0 to 15, y bits 16 to 31 and z bits 32 to 39, so no two positions share a key
  // before mixing.
  return mix(seed ^ (std::uint64_t{p.x} | (std::uint64_t{p.y} << 16) | (std::uint64_t{p.z} << 32)));
}

std::size_t SeededHash::operator()(AgentId id) const noexcept { return mix(seed ^ id.value); }

const MapTile* Map::find(const Position& p) const {
  const auto it = tiles.find(p);
  return it == tiles.end() ? nullptr : &it->second;
}

bool Map::can_walk(const Position& p) const {
  const MapTile* tile = find(p);
  if (tile == nullptr) return false;
  bool ground = false;
  for (const auto& item : tile->items) {
    // One blocking item settles it, but a ground item does not: an item above it may still block,
    // so the loop goes on.
    if (item->config->has_flag(ItemFlag::NotWalkable)) return false;
    ground = ground || item->config->has_flag(ItemFlag::IsGround);
  }
  return ground;
}

std::uint8_t Map::get_elevation(const Position& p) const {
  const MapTile* tile = find(p);
  if (tile == nullptr) return 0;
  std::uint8_t sum = 0;
  int counted = 0;
  for (const auto& item : tile->items) {
    if (!item->config->elevation) continue;
    // Wraps like the 8-bit sum it is: 200 + 100 gives 44. Items without an elevation do not use up
    // one of the three places.
    sum = static_cast<std::uint8_t>(sum + *item->config->elevation);
    if (++counted == 3) break;
  }
  return sum;
}

std::optional<std::uint16_t> Map::get_tile_friction(const Position& p) const {
  if (!can_walk(p)) return std::nullopt;
  // can_walk has already proved the tile known, so find cannot return null here.
  for (const auto& item : find(p)->items) {
    if (item->config->ground_speed) return item->config->ground_speed;
  }
  return std::nullopt;
}

std::optional<std::pair<ItemHandle, std::size_t>> Map::peek_item(const Position& p) const {
  const MapTile* tile = find(p);
  if (tile == nullptr || tile->items.empty()) return std::nullopt;
  return std::pair{tile->items.back(), tile->items.size() - 1};
}

// The span points into the tile's own list, so it must not be held across a change to that list or
// the removal of the tile.
std::span<const AgentId> Map::agents_on(const Position& p) const {
  const MapTile* tile = find(p);
  return tile == nullptr ? std::span<const AgentId>{} : tile->agents.view();
}

void Map::add_agent(AgentId id, engine::Entity entity) {
  agent_entities.insert_or_assign(id, entity);
}

void Map::remove_from_tile(AgentId id, const Position& p) {
  const auto it = tiles.find(p);
  if (it == tiles.end()) return;
  it->second.agents.erase_all(id);
  // Marked even if the id was not in the list; the cost is one needless renumbering.
  changed_stacks.insert(p);
}

void Map::index_agent(AgentId id, const Position& p, std::optional<std::uint8_t> stack) {
  if (const auto at = agent_positions.find(id); at != agent_positions.end() && at->second == p) {
    if (!stack) return;
    const MapTile* tile = find(p);
    const std::size_t n = tile == nullptr ? 0 : tile->agents.size();
    // The creature itself fills one of the n places, so the last index is n - 1: among 3 creatures
    // a stack of 9 means index 2.
    const std::size_t wanted = n == 0 ? 0 : std::min<std::size_t>(*stack, n - 1);
    if (tile != nullptr && tile->agents.index_of(id) == wanted) return;
  }
  if (const auto at = agent_positions.find(id); at != agent_positions.end()) {
    // Copied because the erase destroys the entry that `at` points to.
    const Position old = at->second;
    agent_positions.erase(at);
    remove_from_tile(id, old);
  }
  // Creates the tile if it is unknown, so a creature may arrive before its tile is described. The
  // old entry is already gone, so size() no longer counts this creature even when it only moves
  // within its tile.
  auto& list = tiles[p].agents;
  list.insert(stack ? std::min<std::size_t>(*stack, list.size()) : list.size(), id);
  changed_stacks.insert(p);
  agent_positions.insert_or_assign(id, p);
}

void Map::unindex_agent(AgentId id) {
  const auto at = agent_positions.find(id);
  if (at == agent_positions.end()) return;
  const Position old = at->second;
  agent_positions.erase(at);
  remove_from_tile(id, old);
}

}  // namespace map::storage
