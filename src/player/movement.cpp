/*
 * Takes the player's queued steps and turns one by one and shows each without waiting for the
 * server. Key events rewrite the queue, and process_move_queue adjusts the step under way,
 * advances its timer and takes the next entry once nothing blocks it. A sent step sets
 * pending_direction and expected_position, a turn sets awaiting_turn, and while one of these flags
 * is set no further entry leaves the queue. The elevation functions maintain PlayerElevation,
 * which center_on_player combines with the player's transform to place the camera.
 */
#include "player/movement.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>
#include <engine/transform/transform.hpp>

#include "agent/components.hpp"
#include "agent/glide.hpp"
#include "agent/movement.hpp"
#include "camera.hpp"
#include "map/storage.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "player/components.hpp"
#include "player/events.hpp"
#include "player/interaction/intent.hpp"
#include "player/pathfinding.hpp"

namespace player::movement {

namespace {

using components::Player;
namespace client = network::messages::client;

// The ground speed a glide is re-timed by when its tile's is unknown.
constexpr std::uint16_t kPlainGround = 100;

void cant_go_there(engine::Commands& commands) {
  commands.trigger(network::events::ShowTextMessage{
      {"You can't go there", core::text::TextMessageType::ActionDenied}});
}

float elevation_at(const engine::World& world, const Position& p) {
  const auto* map = world.resource<map::storage::Map>();
  return map ? static_cast<float>(map->get_elevation(p)) : 0.0F;
}

// The step under way belongs to the creature it was timed for. A new one
// (the server described the player anew) ends it together with the step in
// flight, whose answer the description has given; a new speed re-times both
// the step timer and the creature's glide, keeping the share already walked
// (at speed 0 both end).
void keep_pace(engine::World& world, engine::Mut<MovementQueue>& queue, engine::Entity walker,
               std::uint16_t speed) {
  const auto& pace = queue->pace;
  // Before the first timed step there is nothing to adjust, and an unchanged creature and speed
  // need no work.
  if (!pace || (pace->walker == walker && pace->speed == speed)) return;
  auto& state = queue.edit();
  // The zero-length timer and the cleared answer fields let the next entry go without waiting for
  // the old creature's step. Clearing pace makes later calls return early until a new step is
  // timed.
  if (state.pace->walker != walker) {
    state.step_timer = engine::Timer(engine::Nanos{0}, engine::TimerMode::Once);
    state.expected_position.reset();
    state.pending_direction.reset();
    state.pace.reset();
    return;
  }
  const std::uint16_t was = std::exchange(state.pace->speed, speed);
  // Without a ground speed the step timer was not set for this step, so there is nothing to
  // rescale. With one, both durations exist and may be dereferenced. A step 200 ms into 400 ms
  // that now takes 200 ms continues at 100 ms.
  if (const auto ground = state.pace->ground) {
    const auto d = state.pace->direction;
    state.step_timer = agent::movement::retime_step(
        state.step_timer, *player_step_ms(was, ground, d), *player_step_ms(speed, ground, d));
  }
  if (auto moving = world.get_mut<agent::movement::Moving>(walker)) {
    // A glide onto ground the map does not know is scaled as onto plain
    // ground: the ratio of two step times hardly depends on the ground.
    const auto* map = world.resource<map::storage::Map>();
    const std::uint16_t ground =
        (map ? map->get_tile_friction(moving->to) : std::nullopt).value_or(kPlainGround);
    moving.edit().timer =
        agent::movement::retime_step(moving->timer, agent::glide::played_step_ms(was, ground),
                                     agent::glide::played_step_ms(speed, ground));
  }
}

}  // namespace

// Touches only waiting entries; a step in flight still has to be answered before the first of
// these is taken.
void MovementQueue::replace_with_path(const std::vector<WalkingDirection>& path) {
  queue.clear();
  for (const auto direction : path) queue.push_back(Movement{Movement::Walk{direction}});
}

std::optional<std::uint32_t> player_step_ms(std::uint16_t speed,
                                            std::optional<std::uint16_t> ground_speed,
                                            WalkingDirection direction) {
  // Tested before the speed, so unknown ground gives none even at speed 0.
  if (!ground_speed) return std::nullopt;
  if (speed == 0) return 0U;
  const std::uint64_t ms = agent::glide::step_duration(speed, *ground_speed);
  // The tripling happens in 64 bits and before the bound, so it cannot wrap and the limit also
  // holds for diagonals: a straight step of 300 ms passes 900 ms to the bound.
  return agent::glide::bounded_step_ms(pathfinding::diagonal(direction) ? ms * 3U : ms);
}

void on_player_walk(engine::World& world, engine::On<events::MovePlayer>& event) {
  if (auto queue = world.resource_mut<MovementQueue>()) {
    auto& q = queue.edit().queue;
    // Clearing first keeps repeated key presses from piling up steps that would still be walked
    // after the key is released.
    q.clear();
    q.push_back(Movement{Movement::Walk{event->direction}});
  }
  auto& commands = world.commands();
  // Both must go, or a later denial of this step would make on_walk_denied search a path for the
  // walk the player has just overridden.
  commands.remove_resource<pathfinding::AutoWalkTarget>();
  commands.remove_resource<interaction::intent::PendingWalkAction>();
}

void on_player_change_direction(engine::World& world,
                                engine::On<events::ChangePlayerDirection>& event) {
  auto queue = world.resource_mut<MovementQueue>();
  if (!queue) return;
  auto& q = queue.edit().queue;
  // Only the last entry gives way: a queue of north, north, east becomes north, north, turn.
  if (!q.empty()) q.pop_back();
  q.push_back(Movement{Movement::Turn{event->direction}});
}

void process_move_queue(engine::World& world) {
  auto queue = world.resource_mut<MovementQueue>();
  if (!queue) return;
  auto found =
      world.query<engine::Entity, const Player, const Position, const agent::components::Agent>()
          .single();
  if (found) {
    const auto& [walker, p, at, a] = *found;
    // Has to come before the tick, so that this frame's time counts against the new duration, and
    // before the checks below, so that a step ended here no longer blocks the queue.
    keep_pace(world, queue, walker, a.speed);
  }
  const auto* time = world.resource<engine::Time>();
  // Runs before the check for a player, so the step time goes on elapsing while no player creature
  // is found.
  queue.bypass().step_timer.tick(time ? time->delta() : engine::Nanos{0});

  if (!found) return;
  const auto [entity, player, position, agent] = *found;
  if (world.has<agent::movement::Moving>(entity)) return;
  const MovementQueue& q = *queue;
  // The timer and the glide are separate conditions because they can end at different times; a
  // diagonal's tripled step time is one reason.
  if (!q.step_timer.finished() || q.pending_direction || q.awaiting_turn || q.queue.empty()) return;

  auto& state = queue.edit();
  const Movement next = state.queue.front();
  // Removed before it is checked, so a refused step is dropped and not tried again on the next
  // call.
  state.queue.pop_front();
  auto& commands = world.commands();

  if (const auto* turn = std::get_if<Movement::Turn>(&next.value)) {
    state.awaiting_turn = true;
    commands.trigger(network::systems::SendMessage{client::ChangeDirection{turn->direction}});
    commands.trigger(network::events::AgentChangedDirection{{player.id, turn->direction}});
    return;
  }
  const WalkingDirection direction = std::get<Movement::Walk>(next.value).direction;
  // A character of speed 0 cannot walk: no step is sent that could only
  // hold him still, whatever the tile.
  if (agent.speed == 0) return cant_go_there(commands);
  // A step past the edge of the world would wrap to its far side: never sent.
  const auto destination = pathfinding::step(position, direction);
  const auto* map = world.resource<map::storage::Map>();
  // A missing map refuses the step as well, since nothing can show the tile to be walkable.
  if (!destination || !map || !map->can_walk(*destination)) return cant_go_there(commands);
  const auto ground = map->get_tile_friction(*destination);
  // Without a ground speed the timer stays finished, and the next step then waits only for the
  // glide and the answer.
  if (const auto ms = player_step_ms(agent.speed, ground, direction)) {
    state.step_timer = engine::Timer(std::chrono::milliseconds{*ms}, engine::TimerMode::Once);
  }
  // Stored even without a ground speed, because keep_pace also needs the walker to notice that the
  // player's creature was replaced.
  state.pace = MovementQueue::Pace{entity, agent.speed, ground, direction};
  // These two are set together and cleared together; in_flight() is true only with both.
  state.pending_direction = direction;
  state.expected_position = *destination;
  commands.trigger(network::systems::SendMessage{client::MovePlayer{direction}});
  commands.trigger(agent::movement::StartAgentMove{std::nullopt, player.id, direction});
}

void update_player_elevation(engine::World& world) {
  auto found = world.query<engine::Entity, const Position>(engine::With<Player>{}).single();
  if (!found) return;
  const auto [entity, position] = *found;
  const auto* moving = world.get<agent::movement::Moving>(entity);
  // A standing player whose components did not change costs no map lookup; while a glide is
  // changing, the tile is worked out again.
  const bool changed = world.is_changed<Position>(entity) ||
                       (moving && (world.is_changed<agent::movement::Moving>(entity)));
  if (!changed) return;
  Position tile = position;
  if (moving) {
    const float t =
        agent::glide::progress(moving->timer.elapsed().count(), moving->timer.duration().count());
    // The tile changes past the middle of the glide; at exactly 0.5 the player still counts as
    // standing on `from`.
    tile = t > 0.5F ? moving->to : moving->from;
  }
  if (auto elevation = world.resource_mut<PlayerElevation>())
    elevation.set_if_neq(PlayerElevation{elevation_at(world, tile)});
}

void on_update_elevation_player(engine::World& world,
                                engine::On<agent::movement::UpdateElevation>& event) {
  auto found = world.query<const Position>(engine::With<Player>{}).single();
  // Covers a change of the tile under a player who is not moving, which update_player_elevation
  // would not notice. Events for other tiles are ignored.
  if (!found || *found != event->position) return;
  if (auto elevation = world.resource_mut<PlayerElevation>()) {
    elevation.set_if_neq(PlayerElevation{elevation_at(world, event->position)});
  }
}

void center_on_player(engine::World& world) {
  auto player = world.query<const engine::Transform>(engine::With<Player>{}).single();
  if (!player) return;
  const auto& at = *player;
  const float e = world.resource<PlayerElevation>() ? world.res<PlayerElevation>().value : 0.0F;
  auto camera = world.query<engine::Transform>(engine::With<camera::GameCamera>{}).single();
  if (!camera) return;
  auto& transform = *camera;
  // Starts from a copy, so the parts of the camera's transform not set below keep their values.
  engine::Transform wanted = *transform;
  // Rounded so that the camera sits on whole pixels. A player at x 100, y -200 with elevation 8
  // puts the camera at x 124, y -224.
  wanted.x = std::round(at.x + 16.0F + e);
  wanted.y = std::round(at.y - 16.0F - e);
  wanted.z = 1000.0F;
  transform.set_if_neq(wanted);
}

}  // namespace player::movement
