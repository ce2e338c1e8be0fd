// A headless game for the map: the map's plugin started straight in
// `InGame`, with a handful of item configurations named by what they are,
// an empty redraw queue, and helpers that build tile descriptions and count
// the events the map triggers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include "agent/movement.hpp"
#include "core/game_state.hpp"
#include "core/items.hpp"
#include "items/instancing.hpp"
#include "map/events.hpp"
#include "map/minimap.hpp"
#include "map/plugin.hpp"
#include "map/storage.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"
#include "support/temp_dir.hpp"
#include "support/test_app.hpp"

namespace map::position {
// Test failures print positions in their text form.
inline void PrintTo(const Position& p, std::ostream* out) { *out << fmt::format("{}", p); }
}  // namespace map::position

namespace map_tests {

using items::item::ItemConfig;
using items::item::ItemFlag;
using items::item::ItemId;
using map::position::Position;

/// The item ids the fixture configures.
namespace ids {
inline constexpr std::uint16_t kGrass = 1;    // ground, speed 150, colour 24
inline constexpr std::uint16_t kWall = 2;     // cannot be walked on, colour 180
inline constexpr std::uint16_t kBox = 3;      // elevation 8
inline constexpr std::uint16_t kTable = 4;    // elevation 200
inline constexpr std::uint16_t kChest = 5;    // elevation 100
inline constexpr std::uint16_t kFire = 6;     // avoided
inline constexpr std::uint16_t kRoad = 7;     // ground without a speed
inline constexpr std::uint16_t kMud = 8;      // ground speed 300
inline constexpr std::uint16_t kRug = 9;      // not ground, speed 150
inline constexpr std::uint16_t kStone = 10;   // ground, block sight
inline constexpr std::uint16_t kRoof = 11;    // ground, don't hide
inline constexpr std::uint16_t kArch = 12;    // bottom
inline constexpr std::uint16_t kWindow = 13;  // bottom, block sight
inline constexpr std::uint16_t kPlank = 14;   // elevation 16
}  // namespace ids

inline ItemConfig config(std::uint16_t id, std::vector<ItemFlag> flags,
                         std::optional<std::uint16_t> speed = {},
                         std::optional<std::uint8_t> elevation = {},
                         std::optional<std::uint8_t> color = {}) {
  ItemConfig c;
  c.id = ItemId{id};
  c.flags = std::move(flags);
  c.ground_speed = speed;
  c.elevation = elevation;
  c.minimap_color = color;
  return c;
}

inline core::items::ItemConfigs item_configs() {
  using enum ItemFlag;
  const ItemConfig all[] = {
      config(ids::kGrass, {IsGround}, 150, {}, 24),
      config(ids::kWall, {NotWalkable}, {}, {}, 180),
      config(ids::kBox, {}, {}, 8),
      config(ids::kTable, {}, {}, 200),
      config(ids::kChest, {}, {}, 100),
      config(ids::kFire, {Avoid}),
      config(ids::kRoad, {IsGround}),
      config(ids::kMud, {IsGround}, 300),
      config(ids::kRug, {}, 150),
      config(ids::kStone, {IsGround, BlockSight}),
      config(ids::kRoof, {IsGround, DontHide}),
      config(ids::kArch, {Bottom}),
      config(ids::kWindow, {Bottom, BlockSight}),
      config(ids::kPlank, {}, {}, 16),
  };
  core::items::ItemConfigs configs;
  for (const auto& c : all) configs.configs.emplace(c.id, std::make_shared<const ItemConfig>(c));
  return configs;
}

/// A description of the given item ids, each with count 1.
inline map::events::TileDescription tile(std::initializer_list<std::uint16_t> items) {
  map::events::TileDescription d{};
  std::size_t i = 0;
  for (auto id : items) d[i++] = std::pair{ItemId{id}, std::uint8_t{1}};
  return d;
}

/// The item ids of a tile of the map, bottom first.
inline std::vector<std::uint16_t> ids_on(const map::storage::Map& map, const Position& p) {
  std::vector<std::uint16_t> out;
  if (auto it = map.tiles.find(p); it != map.tiles.end())
    for (const auto& item : it->second.items) out.push_back(item->config->id.value);
  return out;
}

/// Counts of the events the map triggers, kept by observers.
struct Triggered {
  int outdated = 0;
  std::vector<Position> elevations;
};

struct MapApp : testing::Test, test_support::AppHelpers<MapApp> {
  // The minimap cache lives here, never in the user's own data folder.
  support::TempDir data;
  engine::testing::TestApp t;

  explicit MapApp(core::GameState state = core::GameState::InGame) {
    test_support::set_up(t)
        .starting_in(state)
        .resource(map::minimap::MinimapFolder{data.path() / "minimap"})
        .resource(item_configs())
        .resource(items::instancing::ChangedTileQueue{})
        .resource(Triggered{})
        .plugins(map::MapPlugin{});
    t.app().add_observer<network::events::ClientOutdated>(
        [](engine::World& w, engine::On<network::events::ClientOutdated>&) {
          ++w.res_mut<Triggered>().bypass().outdated;
        });
    t.app().add_observer<agent::movement::UpdateElevation>(
        [](engine::World& w, engine::On<agent::movement::UpdateElevation>& on) {
          w.res_mut<Triggered>().bypass().elevations.push_back(on->position);
        });
    t.step();
  }

  map::storage::Map& map() { return world().res_mut<map::storage::Map>().bypass(); }
  map::minimap::MinimapData& minimap() {
    return world().res_mut<map::minimap::MinimapData>().bypass();
  }
  items::instancing::ChangedTileQueue& queue() {
    return world().res_mut<items::instancing::ChangedTileQueue>().bypass();
  }
  Triggered& triggered() { return world().res_mut<Triggered>().bypass(); }
  std::optional<Position> center() { return world().res<map::viewport::ViewportCenter>().center; }

  /// `update_tile` as the walk acknowledgement calls it, with its events
  /// applied afterwards.
  bool apply(const map::events::TileDescription& d, const Position& p) {
    const bool applied = map::events::update_tile(
        d, p, map(), world().res<core::items::ItemConfigs>(), minimap(), world().commands());
    world().flush();
    return applied;
  }

  /// Every tile of a description filled with `d`.
  static network::events::DescribeMap describe(Position center, std::uint8_t floor,
                                               const map::events::TileDescription& d) {
    network::events::DescribeMap e;
    e.center = center;
    e.floor = floor;
    e.tiles.assign(network::messages::kMapTiles, d);
    return e;
  }

  std::vector<Position> drain_queue() {
    std::vector<Position> out;
    while (auto p = queue().pop()) out.push_back(*p);
    return out;
  }
};

}  // namespace map_tests
