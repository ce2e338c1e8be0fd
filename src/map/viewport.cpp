/*
 * Works out which tiles lie in view and drops the rest. window_of and floor_range give the bounds,
 * is_kept tests a tile against one or two centres, and evict_outside_viewport applies that to the
 * whole store, using the server's centre and the player's own position, so tiles around either
 * survive while the two differ.
 */
#include "map/viewport.hpp"

#include <algorithm>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>

#include "items/instancing.hpp"
#include "map/storage.hpp"
#include "player/components.hpp"

namespace map::viewport {

namespace {

bool in_window_of(const Position& center, const Position& p) {
  const auto [first, last] = floor_range(center.z);
  if (p.z < first || p.z > last) return false;
  return window_of(center, p.z).contains(p.x, p.y);
}

}  // namespace

TileWindow window_of(const Position& center, std::uint8_t floor) {
  // Centre (100, 100, 7) seen on floor 5 gives d = 2 and so the middle (102, 102): columns 94 to
  // 111, rows 96 to 109.
  const std::int64_t d = std::int64_t{center.z} - floor;
  const std::int64_t x = std::int64_t{center.x} + d;
  const std::int64_t y = std::int64_t{center.y} + d;
  return {std::max<std::int64_t>(x - 8, 0), std::max<std::int64_t>(x + 9, 0),
          std::max<std::int64_t>(y - 6, 0), std::max<std::int64_t>(y + 7, 0)};
}

std::pair<std::uint8_t, std::uint8_t> floor_range(std::uint8_t z) {
  if (z <= 7) return {0, 7};
  // Floor 9 gives 8 to 11, floor 14 gives 12 to 15.
  return {static_cast<std::uint8_t>(std::max(z - 2, 8)),
          static_cast<std::uint8_t>(std::min(z + 2, 15))};
}

bool is_kept(const Position& center, const std::optional<Position>& second, const Position& p) {
  return in_window_of(center, p) || (second && in_window_of(*second, p));
}

void evict_outside_viewport(engine::World& world) {
  const auto* viewport = world.resource<ViewportCenter>();
  if (viewport == nullptr || !viewport->center) return;
  std::optional<Position> player;
  bool player_moved = false;
  int players = 0;
  for (auto [p] : world.query<const Position>(engine::With<player::components::Player>{})) {
    ++players;
    player = p;
  }
  for (auto [p] : world.query<const Position>(engine::With<player::components::Player>{},
                                              engine::Changed<Position>{})) {
    static_cast<void>(p);
    player_moved = true;
  }
  // Without exactly one player there is no second window, and the server's centre alone decides.
  if (players != 1) player.reset();
  if (!world.resource_changed<ViewportCenter>() && !player_moved) return;

  auto map = world.resource_mut<storage::Map>();
  if (!map) return;
  const Position center = *viewport->center;
  std::vector<Position> emptied;
  bool removed = false;
  // Edited without marking the map changed; set_changed below does that only if a tile was dropped
  // or emptied.
  auto& tiles = map.bypass().tiles;
  for (auto it = tiles.begin(); it != tiles.end();) {
    if (is_kept(center, player, it->first)) {
      ++it;
      continue;
    }
    if (!it->second.items.empty()) {
      it->second.items.clear();
      emptied.push_back(it->first);
    }
    // A tile with creatures must stay, since agent_positions still refers to its list. Its items
    // are gone, so later passes do not queue it again.
    if (it->second.agents.empty()) {
      it = tiles.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (removed || !emptied.empty()) map.set_changed();
  // Dropped tiles that had no items need no redrawing.
  if (emptied.empty()) return;
  if (auto queue = world.resource_mut<items::instancing::ChangedTileQueue>()) {
    for (const auto& p : emptied) queue.edit().push(p);
  }
}

}  // namespace map::viewport
