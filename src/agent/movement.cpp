/*
 * Plays creature moves: steps, turns, teleports and changes of tile height. A teleport message,
 * like a queued step, waits in `MoveQueue`; `process_agent_move_queues` takes the front entry and
 * either triggers `StartAgentMove` or inserts `ShouldTeleport`. `Moving` is the shared sign of a
 * running step: while it is present `move_agent` owns the transform and draw key, and the queue,
 * teleports, elevation updates and draw-order sync leave the creature alone. Component changes go
 * through commands, so a system sees them only after they are applied, which makes the order of
 * the systems matter.
 */
#include "agent/movement.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>
#include <engine/transform/transform.hpp>

#include "agent/glide.hpp"
#include "logging.hpp"
#include "map/draw_order.hpp"
#include "map/floors.hpp"
#include "map/storage.hpp"
#include "map/tile_agents.hpp"
#include "network/events.hpp"
#include "player/components.hpp"

namespace agent::movement {

namespace {

using components::Agent;
using map::draw_order::DrawOrder;
using map::position::Position;
using map::storage::Map;
using map::tile_agents::StackIndex;
using map::tile_agents::StackSlot;

constexpr std::string_view kTarget = "agent::movement";

// The map's index can still name an entity that is gone, so an id counts as found only while its
// entity is alive.
std::optional<engine::Entity> find_agent(const engine::World& world, components::AgentId id) {
  const auto* map = world.resource<Map>();
  if (map == nullptr) return std::nullopt;
  const auto found = map->agent_entities.find(id);
  if (found == map->agent_entities.end() || !world.alive(found->second)) return std::nullopt;
  return found->second;
}

std::uint8_t elevation_at(const engine::World& world, const Position& p) {
  const auto* map = world.resource<Map>();
  return map != nullptr ? map->get_elevation(p) : 0;
}

// `edit` marks the transform as changed, so an unchanged place returns before it. Only x and y are
// written; z is left as it was.
void set_translation(engine::Mut<engine::Transform>& transform, std::array<float, 2> at) {
  if (transform->x == at[0] && transform->y == at[1]) return;
  auto& t = transform.edit();
  t.x = at[0];
  t.y = at[1];
}

// The draw-order key of a creature on `tile` at `sub`, written only when it moves.
void set_key(engine::Mut<DrawOrder>& order, const Position& tile, float sub) {
  // Starts from the current key so that its remaining fields survive.
  DrawOrder next = *order;
  next.position = tile;
  next.sub = sub;
  order.set_if_neq(next);
}

}  // namespace

// A 500 ms step half played, retimed from 500 to 250, becomes a 250 ms timer with 125 ms elapsed,
// so the creature does not jump.
engine::Timer retime_step(const engine::Timer& timer, std::uint32_t old_ms, std::uint32_t new_ms) {
  if (timer.finished()) return timer;
  const auto length = static_cast<double>(timer.duration().count());
  // A step timed at 0 has no proportion to keep: it takes the new time.
  const double scaled = old_ms == 0 ? static_cast<double>(new_ms) * 1e6
                                    : length * static_cast<double>(new_ms) / old_ms;
  // The cap is applied before rounding to whole nanoseconds, so an extreme ratio cannot overflow
  // the conversion.
  const double most = static_cast<double>(glide::kMaxStepMs) * 1e6;
  const auto duration = engine::Nanos{std::llround(std::min(scaled, most))};
  engine::Timer out(duration, engine::TimerMode::Once);
  // A new timer starts at 0; one tick by the played share of the new length carries the progress
  // over.
  out.tick(engine::Nanos{std::llround(timer.fraction() * static_cast<double>(duration.count()))});
  return out;
}

void on_start_agent_move(engine::World& world, engine::On<StartAgentMove>& on) {
  const StartAgentMove& event = on.event();
  const auto entity = find_agent(world, event.agent_id);
  if (!entity) return;
  auto agent = world.get_mut<Agent>(*entity);
  const Position* position = world.get<Position>(*entity);
  auto transform = world.get_mut<engine::Transform>(*entity);
  auto order = world.get_mut<DrawOrder>(*entity);
  const StackSlot* slot = world.get<StackSlot>(*entity);
  if (!agent || position == nullptr || !transform || !order || slot == nullptr) return;

  auto& commands = world.commands();
  if (event.stack) commands.insert(*entity, StackIndex{*event.stack});
  // The target is reckoned from the current `Position`, not from anything in the event, so whoever
  // triggers the step must have put the creature on its starting tile first.
  const auto target = glide::step_target(*position, event.direction);
  // Marked even when the facing stays, so the animation looks again.
  agent.edit().facing = target.facing;

  const auto* map = world.resource<Map>();
  // Empty when there is no map or the destination has no ground speed; both cases place the
  // creature without a glide.
  const auto ground = map != nullptr ? map->get_tile_friction(target.to) : std::nullopt;
  if (ground) {
    const auto ms = glide::played_step_ms(agent->speed, *ground);
    // The step time comes from the creature's speed and the destination's ground. `Moving` records
    // the old tile as its start because `Position` is replaced below.
    commands.insert(*entity,
                    Moving{engine::Timer(std::chrono::milliseconds{ms}, engine::TimerMode::Once),
                           *position, target.to});
  } else {
    // Nowhere to glide onto: the creature stands there at once.
    set_translation(transform, glide::place(target.to, elevation_at(world, target.to)));
    set_key(order, target.to, glide::standing_sub(slot->value));
  }
  // Applies to both branches: game logic sees the creature on the destination even while its
  // picture is still on the way.
  commands.insert(*entity, target.to);
}

void move_agent(engine::World& world) {
  const auto* time = world.resource<engine::Time>();
  // Without a clock the delta is 0 and running steps stand still.
  const engine::Nanos delta = time != nullptr ? time->delta() : engine::Nanos{0};
  auto& commands = world.commands();
  for (auto [entity, agent, moving, transform, order, slot] :
       world
           .query<engine::Entity, Agent, Moving, engine::Transform, DrawOrder, const StackSlot>()) {
    auto& step = moving.edit();
    step.timer.tick(delta);
    if (step.timer.finished()) {
      // Removing `Moving` is no change the animation can see; this is.
      agent.set_changed();
      // Sets the destination once more, so the step ends on its own tile whatever was written to
      // `Position` meanwhile.
      commands.insert(entity, step.to);
      // Frees the creature for the queue and for teleports. Both run later in the same chain, so
      // the next queued step can begin in this frame without a pause.
      commands.remove<Moving>(entity);
      set_translation(transform, glide::place(step.to, elevation_at(world, step.to)));
      set_key(order, step.to, glide::standing_sub(slot.value));
      continue;
    }
    const float t = glide::progress(step.timer.elapsed().count(), step.timer.duration().count());
    // The height comes from the start tile up to and including the halfway point, and from the
    // destination after it: at 0.5 still `from`, at 0.6 already `to`.
    const auto elevation = elevation_at(world, t > 0.5F ? step.to : step.from);
    const auto point = glide::glide(step.from, step.to, t, elevation, slot.value);
    set_translation(transform, point.translation);
    // The glide chooses the tile to sort by, which need not be `Position`, already at the
    // destination.
    set_key(order, point.draw_tile, point.sub);
  }
}

void process_agent_move_queues(engine::World& world) {
  auto& commands = world.commands();
  for (auto [entity, agent, position, queue] :
       world.query<engine::Entity, const Agent, const Position, MoveQueue>(
           engine::Without<Moving>{})) {
    // Looked at before `edit`, so an idle creature's empty queue is not marked as changed every
    // frame.
    if (queue->moves.empty()) continue;
    auto& moves = queue.edit().moves;
    // Moved out before the pop, which destroys the element in the queue.
    QueuedMove front = std::move(moves.front());
    moves.pop_front();
    if (const auto* teleport = std::get_if<QueuedTeleport>(&front)) {
      // The queue is not read further this frame; `teleport_agents` comes next in the chain and
      // applies the teleport before a later entry is taken.
      commands.insert(entity, ShouldTeleport{teleport->to, teleport->stack});
      continue;
    }
    const auto& step = std::get<QueuedStep>(front);
    // With the creature on tile A and a step from B at the front, the step is discarded if others
    // wait, and the next entry is looked at one frame later.
    if (step.from != position) {
      // A stale step is dropped while newer ones wait; the last one is
      // played from where the server says it began.
      if (!moves.empty()) continue;
      // Must be issued before the trigger, since `on_start_agent_move` reckons the destination
      // from `Position`.
      commands.insert(entity, step.from);
    }
    commands.trigger(StartAgentMove{step.stack, agent.id, step.direction});
  }
}

void teleport_agents(engine::World& world) {
  const auto* floors = world.resource<map::floors::FloorEntities>();
  auto& commands = world.commands();
  for (auto [entity, teleport, transform, moving, player] :
       world.query<engine::Entity, const ShouldTeleport, engine::Transform,
                   engine::Opt<const Moving>, engine::Opt<const player::components::Player>>()) {
    // A teleport waits for the running step to end.
    if (moving != nullptr) continue;
    // The floor number indexes the floor entities below, so it is checked first. The request is
    // removed as well, or the warning would repeat every frame.
    if (teleport.to.z >= map::floors::kFloorCount) {
      logging::logger(kTarget)->warn("teleport to floor {}, which the map does not have; ignored",
                                     teleport.to.z);
      commands.remove<ShouldTeleport>(entity);
      continue;
    }
    set_translation(transform, glide::place(teleport.to, elevation_at(world, teleport.to)));
    // No draw key is written here; `sync_agent_draw_order` makes it from the changed `Position`.
    commands.insert(entity, teleport.to, StackIndex{teleport.stack});
    commands.remove<ShouldTeleport>(entity);
    // The player's own character belongs to no floor.
    if (player == nullptr && floors != nullptr)
      commands.add_child((*floors)[teleport.to.z], entity);
  }
}

void on_agent_change_direction(engine::World& world,
                               engine::On<network::events::AgentChangedDirection>& on) {
  const auto entity = find_agent(world, on->agent_id);
  if (!entity) return;
  // Unlike a step, a turn to the same facing writes nothing and so does not stir the animation.
  if (auto agent = world.get_mut<Agent>(*entity); agent && agent->facing != on->facing)
    agent.edit().facing = on->facing;
}

void on_teleport_agent(engine::World& world, engine::On<network::events::TeleportAgent>& on) {
  const auto& event = on.event();
  const auto entity = find_agent(world, event.agent_id);
  if (!entity) return;
  if (event.position.z >= map::floors::kFloorCount) {
    // No floor to show it on: the message changes nothing at all.
    logging::logger(kTarget)->warn(
        "server teleported {} to floor {}, which the map does not have; ignored", event.agent_id,
        event.position.z);
    return;
  }
  // The presence of the queue decides, not its length: even an empty one takes the teleport, which
  // keeps it in order with steps that arrive later. Only a creature without a queue gets the
  // request directly.
  if (auto queue = world.get_mut<MoveQueue>(*entity)) {
    queue.edit().moves.emplace_back(QueuedTeleport{event.stack, event.position});
    return;
  }
  world.commands().insert(*entity, ShouldTeleport{event.position, event.stack});
}

void on_update_elevation(engine::World& world, engine::On<UpdateElevation>& on) {
  const Position tile = on->position;
  // Reckoned once, as all creatures standing on the tile share the same place. Gliding ones are
  // left out because `move_agent` reads the elevation anew each frame.
  const auto at = glide::place(tile, elevation_at(world, tile));
  for (auto [position, transform] : world.query<const Position, engine::Transform>(
           engine::With<Agent>{}, engine::Without<Moving>{})) {
    if (position == tile) set_translation(transform, at);
  }
}

void sync_agent_draw_order(engine::World& world) {
  // Gliding creatures are skipped, since their key follows the glide point; a standing key here
  // would pull them to the destination's order too early.
  for (auto [position, slot, order] : world.query<const Position, const StackSlot, DrawOrder>(
           engine::With<Agent>{}, engine::Without<Moving>{},
           engine::Or<engine::Changed<Position>, engine::Changed<StackSlot>>{})) {
    set_key(order, position, glide::standing_sub(slot.value));
  }
}

}  // namespace agent::movement
