// Applying the server's map descriptions to the map store: one floor's
// 18 x 14 tiles, and the eight floors a character on the ground floor has in
// view, each tile with a ground, often a border, sometimes an elevated or
// walled pile. Two sets of descriptions alternate, so every round replaces
// the items, rewrites minimap cells and changes elevations, as walking does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <engine/ecs/world.hpp>

#include "core/items.hpp"
#include "items/instancing.hpp"
#include "map/events.hpp"
#include "map/minimap.hpp"
#include "map/storage.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"

namespace {

using items::item::ItemConfig;
using items::item::ItemFlag;
using items::item::ItemId;

core::items::ItemConfigs configs() {
  core::items::ItemConfigs out;
  const auto add = [&](std::uint16_t id, std::vector<ItemFlag> flags, std::optional<std::uint16_t> speed,
                       std::optional<std::uint8_t> elevation, std::optional<std::uint8_t> color) {
    ItemConfig c;
    c.id = ItemId{id};
    c.flags = std::move(flags);
    c.ground_speed = speed;
    c.elevation = elevation;
    c.minimap_color = color;
    out.configs.emplace(c.id, std::make_shared<const ItemConfig>(std::move(c)));
  };
  for (std::uint16_t id = 100; id < 104; ++id) add(id, {ItemFlag::IsGround}, 150, {}, 24);
  for (std::uint16_t id = 110; id < 114; ++id) add(id, {ItemFlag::IsBorder}, {}, {}, {});
  add(120, {ItemFlag::NotWalkable, ItemFlag::BlockSight}, {}, {}, 180);
  add(121, {}, {}, 8, {});
  add(122, {ItemFlag::Top}, {}, {}, {});
  return out;
}

network::events::DescribeMap description(std::uint8_t floor, int variant) {
  network::events::DescribeMap e;
  e.center = {1000, 1000, 7};
  e.floor = floor;
  e.tiles.resize(network::messages::kMapTiles);
  for (std::size_t t = 0; t < e.tiles.size(); ++t) {
    auto& tile = e.tiles[t];
    std::size_t n = 0;
    const auto put = [&](std::uint16_t id) { tile[n++] = std::pair{ItemId{id}, std::uint8_t{1}}; };
    put(static_cast<std::uint16_t>(100 + (t + variant) % 4));
    if ((t + variant) % 3 == 0) put(static_cast<std::uint16_t>(110 + t % 4));
    if ((t + variant) % 5 == 0) {
      put(121);
      put(121);
    }
    if ((t + variant) % 7 == 0) put(120);
    if (t % 11 == 0) put(122);
  }
  return e;
}

struct Store {
  engine::World world;

  Store() {
    world.insert_resource(configs());
    world.insert_resource(map::storage::Map{});
    world.insert_resource(map::minimap::MinimapData{});
    world.insert_resource(map::viewport::ViewportCenter{});
    world.insert_resource(items::instancing::ChangedTileQueue{});
    world.add_observer<network::events::DescribeMap>(map::events::on_describe_map);
  }

  void apply(const network::events::DescribeMap& e) {
    world.trigger(network::events::DescribeMap(e));
    world.res_mut<items::instancing::ChangedTileQueue>().bypass().positions.clear();
  }
};

void BM_ApplyOneFloor(benchmark::State& state) {
  Store store;
  const network::events::DescribeMap rounds[] = {description(7, 0), description(7, 1)};
  std::size_t i = 0;
  for (auto _ : state) {
    store.apply(rounds[i++ % 2]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(network::messages::kMapTiles));
}
BENCHMARK(BM_ApplyOneFloor)->Unit(benchmark::kMicrosecond);

// The ground floor and the seven above it: what a character on the ground
// floor is sent on arriving.
void BM_ApplyAllFloorsInView(benchmark::State& state) {
  Store store;
  std::vector<network::events::DescribeMap> rounds[2];
  for (int v = 0; v < 2; ++v)
    for (std::uint8_t floor = 0; floor <= 7; ++floor) rounds[v].push_back(description(floor, v));
  std::size_t i = 0;
  for (auto _ : state) {
    for (const auto& e : rounds[i % 2]) store.apply(e);
    ++i;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 8 * static_cast<std::int64_t>(network::messages::kMapTiles));
}
BENCHMARK(BM_ApplyAllFloorsInView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
