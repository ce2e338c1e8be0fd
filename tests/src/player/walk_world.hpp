// A world for the player's walking: the own creature with `Player` on open
// grass of one ground speed, the map store, the minimap cells and the item
// configurations, with what the walking sends and shows recorded in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>
#include <engine/transform/transform.hpp>

#include "agent/components.hpp"
#include "agent/movement.hpp"
#include "core/items.hpp"
#include "items/instancing.hpp"
#include "map/minimap.hpp"
#include "map/storage.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "player/components.hpp"
#include "player/movement.hpp"

namespace walk_tests {

using agent::components::AgentId;
using map::position::Position;
using player::movement::MovementQueue;

inline constexpr AgentId kSelf{7};
inline constexpr items::item::ItemId kGrass{1};
// Has no ground flag or speed of its own, so a blocked tile is laid as {kGrass, kWall}.
inline constexpr items::item::ItemId kWall{2};

// The constructor lays no tiles, so a test calls `lay()` for the ground it needs before it runs a
// system through `frame()`. The observers hold `this`, so the object must stay where it was built:
// a copied or moved one would still record into the old address.
struct WalkWorld {
  engine::World world;
  engine::Entity player;
  // `sent`, `shown` and `starts` are filled by the observers as the events fire and are not
  // emptied between frames, so a test that looks at one frame alone clears them first.
  std::vector<network::messages::ClientMessage> sent;
  std::vector<std::string> shown;
  std::vector<agent::movement::StartAgentMove> starts;
  std::vector<std::string> turns;

  explicit WalkWorld(Position at = {100, 100, 7}, std::uint16_t speed = 220) {
    world.insert_resource(engine::Time{});
    world.insert_resource(MovementQueue{});
    world.insert_resource(player::movement::PlayerElevation{});
    world.insert_resource(map::minimap::MinimapData{});
    world.insert_resource(items::instancing::ChangedTileQueue{});
    world.insert_resource(map::viewport::ViewportCenter{});
    core::items::ItemConfigs configs;
    auto grass = std::make_shared<items::item::ItemConfig>();
    grass->id = kGrass;
    grass->ground_speed = 150;
    grass->flags = {items::item::ItemFlag::IsGround};
    configs.configs[kGrass] = grass;
    auto wall = std::make_shared<items::item::ItemConfig>();
    wall->id = kWall;
    wall->flags = {items::item::ItemFlag::NotWalkable};
    configs.configs[kWall] = wall;
    world.insert_resource(std::move(configs));
    world.insert_resource(map::storage::Map{});
    agent::components::Agent agent;
    agent.id = kSelf;
    agent.speed = speed;
    player =
        world.spawn(player::components::Player{kSelf}, at, std::move(agent), engine::Transform{});
    world.add_observer<network::systems::SendMessage>(
        [this](engine::World&, engine::On<network::systems::SendMessage>& e) {
          sent.push_back(e->message);
        });
    world.add_observer<network::events::ShowTextMessage>(
        [this](engine::World&, engine::On<network::events::ShowTextMessage>& e) {
          shown.push_back(e->text);
        });
    world.add_observer<agent::movement::StartAgentMove>(
        [this](engine::World&, engine::On<agent::movement::StartAgentMove>& e) {
          starts.push_back(e.event());
        });
  }

  /// Lays items on every tile of [x0, x1] x [y0, y1] on floor 7, bottom first.
  void lay(int x0, int y0, int x1, int y1, std::vector<items::item::ItemId> ids) {
    auto& map = world.res_mut<map::storage::Map>().edit();
    const auto& configs = world.res<core::items::ItemConfigs>();
    // Both ends count: (100, 100) to (102, 101) covers 3 x 2 = 6 tiles. With an end below its
    // start nothing is laid.
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        // Creates the tile when the map has none there. The casts wrap outside 0 to 65535, so -1
        // would become 65535.
        auto& tile = map.tiles[{std::uint16_t(x), std::uint16_t(y), 7}];
        // Laying replaces what was there instead of piling onto it; an empty `ids` leaves a bare
        // tile.
        tile.items.clear();
        for (auto id : ids)
          tile.items.push_back(
              std::make_shared<items::item::Item>(items::item::Item{configs.get(id), 1}));
      }
    }
  }

  /// One frame of `ms`: the clock moves, then `system` runs and its commands apply.
  template <class F>
  void frame(int ms, F&& system) {
    auto& time = world.res_mut<engine::Time>().edit();
    // `update()` is given a total and not a step, so `ms` is added to the real time already
    // passed: from 100 ms, a frame of 50 gives it 150.
    time.update(time.real_elapsed() + std::chrono::milliseconds{ms});
    system(world);
    world.flush();
  }

  MovementQueue& queue() { return world.res_mut<MovementQueue>().bypass(); }
  // A copy of the present value, which later frames do not change; the player must still exist
  // with its `Position`.
  Position position() { return *world.get<Position>(player); }
};

}  // namespace walk_tests
