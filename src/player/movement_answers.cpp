// The server's answers to the player's walking: acknowledgements, denials,
// position reports and turn confirmations, each ending what was in flight.
#include <cstdlib>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>

#include "agent/components.hpp"
#include "agent/movement.hpp"
#include "core/items.hpp"
#include "items/instancing.hpp"
#include "logging.hpp"
#include "map/events.hpp"
#include "map/floors.hpp"
#include "map/minimap.hpp"
#include "map/storage.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "player/components.hpp"
#include "player/interaction/intent.hpp"
#include "player/movement.hpp"
#include "player/pathfinding.hpp"

namespace player::movement {

namespace {

using agent::movement::Moving;
using components::Player;
namespace client = network::messages::client;

constexpr std::string_view kTarget = "player::movement";

// Values copied out of the world, so the handlers can go on using them while they edit resources
// and queue commands.
struct PlayerCreature {
  engine::Entity entity;
  agent::components::AgentId id;
  Position position;
  std::uint16_t speed = 0;
};

std::optional<PlayerCreature> player_creature(engine::World& world) {
  auto found =
      world.query<engine::Entity, const Player, const Position, const agent::components::Agent>()
          .single();
  // The handlers then return before touching the queue, so an answer that arrives without a player
  // creature changes nothing.
  if (!found) return std::nullopt;
  const auto& [e, player, position, agent] = *found;
  return PlayerCreature{e, player.id, position, agent.speed};
}

// One tile per direction, with y growing to the south.
std::pair<int, int> offset_of(WalkingDirection d) {
  switch (d) {
    case WalkingDirection::North: return {0, -1};
    case WalkingDirection::South: return {0, 1};
    case WalkingDirection::East: return {1, 0};
    case WalkingDirection::West: return {-1, 0};
    case WalkingDirection::NorthEast: return {1, -1};
    case WalkingDirection::NorthWest: return {-1, -1};
    case WalkingDirection::SouthEast: return {1, 1};
    case WalkingDirection::SouthWest: return {-1, 1};
  }
  // Reached only by a value outside the enumeration.
  return {0, 0};
}

// Where the step to `to` in `d` started. A step is never sent across the
// world's edge, so its destination always has a source inside the world.
Position source_of(const Position& to, WalkingDirection d) {
  // The reverse of a step: a north-east step, offset (1, -1), that leads to (10, 10) started at
  // (9, 11).
  const auto [dx, dy] = offset_of(d);
  return {static_cast<std::uint16_t>(to.x - dx), static_cast<std::uint16_t>(to.y - dy), to.z};
}

// Over the full range: the world's two edges are 65535 tiles apart, never one.
int signed_difference(std::uint16_t to, std::uint16_t from) { return int{to} - int{from}; }

// Meant for tiles that passed one_step_apart. Any other pair still gets an answer, equal tiles for
// example give North, so the caller has to check first.
WalkingDirection direction_between(const Position& from, const Position& to) {
  const int dx = signed_difference(to.x, from.x);
  const int dy = signed_difference(to.y, from.y);
  if (dx == 1)
    return dy < 0    ? WalkingDirection::NorthEast
           : dy == 0 ? WalkingDirection::East
                     : WalkingDirection::SouthEast;
  if (dx == -1)
    return dy < 0    ? WalkingDirection::NorthWest
           : dy == 0 ? WalkingDirection::West
                     : WalkingDirection::SouthWest;
  return dy > 0 ? WalkingDirection::South : WalkingDirection::North;
}

bool one_step_apart(const Position& a, const Position& b) {
  // Staying on the tile and changing the floor are not steps; the eight neighbours on the same
  // floor are.
  if (a.z != b.z || a == b) return false;
  return std::abs(signed_difference(a.x, b.x)) <= 1 && std::abs(signed_difference(a.y, b.y)) <= 1;
}

engine::Timer once(std::chrono::nanoseconds length) {
  return engine::Timer(length, engine::TimerMode::Once);
}

// The step time onto `tile`; 1 ms for a tile without ground speed.
std::chrono::nanoseconds step_time(const engine::World& world, std::uint16_t speed,
                                   const Position& tile, WalkingDirection d) {
  const auto* map = world.resource<map::storage::Map>();
  const auto ms = player_step_ms(speed, map ? map->get_tile_friction(tile) : std::nullopt, d);
  return std::chrono::milliseconds{ms.value_or(1)};
}

// Applies each floor's new edge in order; an unknown item stops all of it.
void apply_new_edges(engine::World& world, const network::events::PlayerWalk& ack,
                     WalkingDirection d) {
  auto map = world.resource_mut<map::storage::Map>();
  auto minimap = world.resource_mut<map::minimap::MinimapData>();
  const auto* configs = world.resource<core::items::ItemConfigs>();
  // The map, the minimap and the item configurations are all required; the queue of changed tiles
  // is optional.
  if (!map || !minimap || !configs) return;
  auto& commands = world.commands();
  auto changed = world.resource_mut<items::instancing::ChangedTileQueue>();
  for (const auto& [floor, descriptions] : ack.tiles) {
    // The tiles are not named one by one in the message: their positions follow from the
    // acknowledged position, the floor and the direction, and are matched to the descriptions by
    // index. A wrong direction would write them to the wrong edge.
    const auto positions = map::events::iter_expansion(ack.position, floor, d);
    // If the two lists differ in length, the surplus of the longer one is left out.
    const std::size_t count = std::min(positions.size(), descriptions.size());
    for (std::size_t i = 0; i < count; ++i) {
      if (!map::events::update_tile(descriptions[i], positions[i], map.edit(), *configs,
                                    minimap.edit(), commands)) {
        // Tiles applied before this point stay applied, while later tiles and floors are skipped.
        return;
      }
      // Queued only after the update succeeded, so the tile that stopped the loop is not reported
      // as changed.
      if (changed) changed.edit().push(positions[i]);
    }
  }
}

}  // namespace

void on_ack_walk(engine::World& world, engine::On<network::events::PlayerWalk>& event) {
  const auto player = player_creature(world);
  auto queue = world.resource_mut<MovementQueue>();
  if (!player || !queue) return;
  const Position acked = event->position;
  auto& state = queue.edit();
  // Read before the two exchanges below, which clear the fields it depends on. They are cleared
  // whether or not the answer matches, so a wrong prediction cannot block the queue.
  const bool in_flight = state.in_flight();
  const auto expected = std::exchange(state.expected_position, std::nullopt);
  const auto pending = std::exchange(state.pending_direction, std::nullopt);

  WalkingDirection direction = WalkingDirection::North;
  // The prediction was right: glide, position, timer and the remaining queue stay as they are, and
  // only the new tiles and the viewport follow.
  if (in_flight && acked == *expected) {
    direction = *pending;
  } else {
    // The remaining steps were planned from a tile the player did not reach.
    state.queue.clear();
    // Measured from where the refuted step began. With a step from (10, 10) to (11, 10) in flight,
    // an answer of (10, 9) is one step north and is played as such; (14, 10) is no single step and
    // leads to the request below.
    const Position from = in_flight ? source_of(*expected, *pending) : player->position;
    if (!one_step_apart(from, acked)) {
      world.commands().trigger(network::systems::SendMessage{client::GetPlayerPosition{}});
      // Without a known direction the edges cannot be placed, so this answer's tiles are not
      // applied and the viewport stays where it was.
      return;
    }
    direction = direction_between(from, acked);
    // One length serves both the step timer and the glide, so the corrected step is walked in the
    // time the real one takes.
    const auto length = step_time(world, player->speed, acked, direction);
    state.step_timer = once(length);
    const auto* map = world.resource<map::storage::Map>();
    // Recorded as for a step of the player's own, so that keep_pace can re-time the correction
    // when the speed changes.
    state.pace = MovementQueue::Pace{player->entity, player->speed,
                                     map ? map->get_tile_friction(acked) : std::nullopt, direction};
    world.commands().insert(player->entity, Moving{once(length), from, acked}, Position{acked});
  }
  // Comes after both branches, since the edge to fill depends on the direction they settle on.
  apply_new_edges(world, event.event(), direction);
  if (auto center = world.resource_mut<map::viewport::ViewportCenter>()) {
    center.set_if_neq(map::viewport::ViewportCenter{acked});
  }
}

void on_walk_denied(engine::World& world, engine::On<network::events::PlayerWalkDenied>&) {
  const auto player = player_creature(world);
  auto queue = world.resource_mut<MovementQueue>();
  if (!player || !queue) return;
  auto& state = queue.edit();
  // The waiting steps assumed that this one would succeed.
  state.queue.clear();
  const bool in_flight = state.in_flight();
  const auto expected = std::exchange(state.expected_position, std::nullopt);
  const auto pending = std::exchange(state.pending_direction, std::nullopt);
  // With no step in flight there is no source to go back to, so the denial only empties the queue.
  if (!in_flight) return;

  // Both searches below start here and not at player->position: the glide back is only queued, so
  // the copied position may not be this tile yet.
  const Position from = source_of(*expected, *pending);
  auto& commands = world.commands();
  // At 1 ms the glide puts the creature back practically at once.
  commands.insert(player->entity,
                  Moving{once(std::chrono::milliseconds{1}), player->position, from});

  // Only an action still waiting searches again: one dropped meanwhile is gone.
  const auto& cells = pathfinding::known_cells(world);
  // Looked at before the plain walk. It needs a way to a tile next to its target, and when none
  // exists the automatic walk is dropped too, without a search of its own.
  if (const auto* action = world.resource<interaction::intent::PendingWalkAction>()) {
    if (const auto path = pathfinding::compute_path_to_adjacent(from, action->target, cells)) {
      state.replace_with_path(*path);
      return;
    }
    commands.remove_resource<interaction::intent::PendingWalkAction>();
    commands.remove_resource<pathfinding::AutoWalkTarget>();
    return pathfinding::no_way(commands);
  }
  if (const auto* walk = world.resource<pathfinding::AutoWalkTarget>()) {
    // Here the tile itself is the goal, so the search runs all the way to it.
    if (const auto path = pathfinding::compute_path(from, walk->position, cells)) {
      state.replace_with_path(*path);
      return;
    }
    commands.remove_resource<pathfinding::AutoWalkTarget>();
    pathfinding::no_way(commands);
  }
}

void on_player_position(engine::World& world, engine::On<network::events::PlayerPosition>& event) {
  // Checked before anything is changed, so an ignored report leaves a step in flight still waiting
  // for its answer.
  if (event->position.z >= map::floors::kFloorCount) {
    logging::logger(kTarget)->warn(
        "server moved the player to floor {}, which the map does not have; ignored",
        event->position.z);
    return;
  }
  const auto player = player_creature(world);
  auto queue = world.resource_mut<MovementQueue>();
  if (!player || !queue) return;
  // The report replaces whatever answer was awaited, so the step no longer counts as in flight.
  queue.edit().expected_position.reset();
  queue.edit().pending_direction.reset();
  std::chrono::nanoseconds left = std::chrono::milliseconds{1};
  // A running glide hands its remaining time to the new one: with 150 ms left, the creature
  // reaches the reported tile in 150 ms. A standing creature gets 1 ms and is moved practically at
  // once.
  if (const auto* moving = world.get<Moving>(player->entity)) left = moving->timer.remaining();
  world.commands().insert(player->entity, Moving{once(left), player->position, event->position});
}

void player_changed_direction_ack(engine::World& world,
                                  engine::On<network::events::AgentChangedDirection>& event) {
  auto found = world.query<const Player>().single();
  // Turns of other creatures arrive as the same event and must not release the player's queue.
  if (!found || found->id != event->agent_id) return;
  if (auto queue = world.resource_mut<MovementQueue>(); queue && queue->awaiting_turn)
    queue.edit().awaiting_turn = false;
}

}  // namespace player::movement
