/*
 * Turns the server's tile descriptions into stored items, minimap cells and queued redraws. Both
 * observers fetch the resources they need, pass each tile to the same update function and push the
 * position to the redraw queue only if the tile was applied. The expansion function stands apart:
 * it changes nothing and only lists positions in a fixed order.
 */
#include "map/events.hpp"

#include <algorithm>
#include <memory>

#include "agent/movement.hpp"
#include "items/instancing.hpp"
#include "logging.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"

namespace map::events {

namespace {

constexpr std::string_view kTarget = "map::events";
constexpr std::int64_t kMaxCoordinate = 65535;
// These give the layout of the description's flat tile list, row by row, and must match the order
// in which it is filled.
constexpr std::size_t kColumns = 18;
constexpr std::size_t kRows = 14;

using items::item::ItemFlag;

void warn_floor(std::uint8_t floor, std::string_view what) {
  logging::logger(kTarget)->warn("{} on floor {} ignored: the map has floors 0 to {}", what, floor,
                                 kMaxFloor);
}

// The cell a tile's items give it: not walkable under an avoided item, else
// its ground speed (at most 254); the colour of the topmost item with one.
minimap::MinimapTile cell_of(const storage::Map& map, const storage::MapTile& tile,
                             const Position& p) {
  const bool avoid = std::ranges::any_of(
      tile.items, [](const auto& item) { return item->config->has_flag(ItemFlag::Avoid); });
  // The friction is looked up through the map, not through `tile`, so the new items must already
  // be stored at `p`. A tile without friction gets speed 0, the same as an avoided one, and a
  // friction of 300 is capped to 254.
  const std::uint16_t speed = avoid ? 0 : map.get_tile_friction(p).value_or(0);
  std::uint8_t color = 0;
  // Items are stored bottom first, so the search runs backwards to meet the topmost colour first.
  // Without any colour the cell keeps 0.
  for (auto it = tile.items.rbegin(); it != tile.items.rend(); ++it) {
    if ((*it)->config->minimap_color) {
      color = *(*it)->config->minimap_color;
      break;
    }
  }
  return {true, static_cast<std::uint8_t>(std::min<std::uint16_t>(speed, 254)), color};
}

}  // namespace

bool update_tile(const TileDescription& description, const Position& position, storage::Map& map,
                 const core::items::ItemConfigs& configs, minimap::MinimapData& minimap,
                 engine::Commands& commands) {
  if (position.z > kMaxFloor) {
    warn_floor(position.z, fmt::format("tile {}", position));
    return false;
  }
  // The whole list is built before the map is touched, so an unknown id halfway through leaves the
  // old tile as it was.
  std::vector<storage::ItemHandle> items;
  for (const auto& entry : description) {
    if (!entry) break;
    auto config = configs.get(entry->first);
    if (!config) {
      commands.trigger(network::events::ClientOutdated{});
      return false;
    }
    items.push_back(std::make_shared<const items::item::Item>(
        items::item::Item{std::move(config), entry->second}));
  }
  // Has to be read before the items are replaced, since the comparison below needs the old
  // elevation.
  const std::uint8_t before = map.get_elevation(position);
  storage::MapTile& tile = map.tiles[position];
  // An empty description still leaves an entry in the map, with no items. Other code can thus tell
  // a known empty tile from one never described.
  tile.items = std::move(items);
  if (map.get_elevation(position) != before)
    commands.trigger(agent::movement::UpdateElevation{position});
  const minimap::MinimapTile cell = cell_of(map, tile, position);
  minimap.store(position, cell.speed, cell.color);
  return true;
}

void on_describe_map(engine::World& world, engine::On<network::events::DescribeMap>& on) {
  const auto& event = on.event();
  if (event.floor > kMaxFloor) {
    warn_floor(event.floor, fmt::format("map description around {}", event.center));
    return;
  }
  // The window is placed by the centre's floor: one the map does not have
  // would put the tiles far from where they belong.
  if (event.center.z > kMaxFloor) {
    warn_floor(event.center.z,
               fmt::format("centre of the map description of floor {}", event.floor));
    return;
  }
  // All four are required before any tile is applied. The redraw queue below is optional: without
  // it the tiles are still stored, just not queued.
  auto map = world.resource_mut<storage::Map>();
  auto minimap = world.resource_mut<minimap::MinimapData>();
  auto center = world.resource_mut<viewport::ViewportCenter>();
  const auto* configs = world.resource<core::items::ItemConfigs>();
  if (!map || !minimap || !center || configs == nullptr) return;
  auto queue = world.resource_mut<items::instancing::ChangedTileQueue>();
  auto& commands = world.commands();

  const viewport::TileWindow window = viewport::window_of(event.center, event.floor);
  for (std::size_t i = 0; i < kRows; ++i) {
    const std::int64_t y = window.y_start + static_cast<std::int64_t>(i);
    if (y > window.y_end || y > kMaxCoordinate) continue;
    for (std::size_t n = 0; n < kColumns; ++n) {
      const std::int64_t x = window.x_start + static_cast<std::int64_t>(n);
      // Past the world's edge a column names no tile: skipped, not wrapped.
      if (x > window.x_end || x > kMaxCoordinate) continue;
      // Row 2, column 5 is entry 2 * 18 + 5 = 41. The index comes from the loop counters, so
      // skipped columns do not shift the tiles after them.
      const std::size_t index = i * kColumns + n;
      // A list shorter than the window leaves the remaining tiles as they were.
      if (index >= event.tiles.size()) continue;
      const Position p{static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), event.floor};
      // A refused tile ends the whole description. Tiles applied before it stay applied and
      // queued, but the centre is not taken.
      if (!update_tile(event.tiles[index], p, map.edit(), *configs, minimap.edit(), commands))
        return;
      if (queue) queue.edit().push(p);
    }
  }
  // Taken last, so the centre moves only after every tile of the description has been handled.
  center.set_if_neq(viewport::ViewportCenter{event.center});
}

void on_tile_changed(engine::World& world, engine::On<network::events::TileChanged>& on) {
  const auto& event = on.event();
  auto map = world.resource_mut<storage::Map>();
  auto minimap = world.resource_mut<minimap::MinimapData>();
  const auto* configs = world.resource<core::items::ItemConfigs>();
  if (!map || !minimap || configs == nullptr) return;
  // The floor check and the item lookup both happen inside this call, and a refused tile is not
  // queued. The viewport centre plays no part here.
  if (!update_tile(event.items, event.position, map.edit(), *configs, minimap.edit(),
                   world.commands()))
    return;
  if (auto queue = world.resource_mut<items::instancing::ChangedTileQueue>())
    queue.edit().push(event.position);
}

std::vector<Position> iter_expansion(const Position& position, std::uint8_t floor,
                                     agent::components::WalkingDirection direction) {
  using agent::components::WalkingDirection;
  const viewport::TileWindow w = viewport::window_of(position, floor);
  std::vector<Position> out;
  // Shared by the row and the column of a diagonal, and never cleared. If a north-west step's row
  // runs past 65535, the column on the west side is left out too, though its own x is in range;
  // adding it would shift the pairing with the server's list.
  bool ended = false;
  const auto add = [&](std::int64_t x, std::int64_t y) {
    if (ended || x > kMaxCoordinate || y > kMaxCoordinate) {
      ended = true;
      return;
    }
    out.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), floor});
  };
  const auto row = [&](std::int64_t y) {
    for (std::int64_t x = w.x_start; x <= w.x_end; ++x) add(x, y);
  };
  const auto column = [&](std::int64_t x, std::int64_t from, std::int64_t to) {
    for (std::int64_t y = from; y <= to; ++y) add(x, y);
  };
  switch (direction) {
    case WalkingDirection::North: row(w.y_start); break;
    case WalkingDirection::South: row(w.y_end); break;
    case WalkingDirection::East: column(w.x_end, w.y_start, w.y_end); break;
    case WalkingDirection::West: column(w.x_start, w.y_start, w.y_end); break;
    // The row always comes first and in full, then the column without the shared corner. With an
    // 18 x 14 window that makes 18 + 13 = 31 positions. For the two southern diagonals the bottom
    // row therefore comes before the tiles north of it, so the list must not be sorted.
    case WalkingDirection::NorthEast:
      row(w.y_start);
      column(w.x_end, w.y_start + 1, w.y_end);
      break;
    case WalkingDirection::NorthWest:
      row(w.y_start);
      column(w.x_start, w.y_start + 1, w.y_end);
      break;
    case WalkingDirection::SouthEast:
      row(w.y_end);
      column(w.x_end, w.y_start, w.y_end - 1);
      break;
    case WalkingDirection::SouthWest:
      row(w.y_end);
      column(w.x_start, w.y_start, w.y_end - 1);
      break;
  }
  return out;
}

}  // namespace map::events
