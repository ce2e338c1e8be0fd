/*
 * Turns server messages into changes on the ECS world, with creatures looked up through the map's
 * agent_entities index. Spawning and removal edit that index and release record slots directly,
 * while despawns, inserts and child links go through the command queue and land later. Spawning
 * clears a creature of the same id first, then builds, indexes and parents the new one. A move
 * either triggers StartAgentMove or waits in the creature's MoveQueue. Health, mana and speed are
 * written in place, and the change-driven systems pick them up.
 */
#include "agent/events.hpp"

#include <engine/ecs/world.hpp>

#include "agent/components.hpp"
#include "agent/instancing.hpp"
#include "agent/movement.hpp"
#include "logging.hpp"
#include "map/floors.hpp"
#include "map/storage.hpp"
#include "map/tile_agents.hpp"
#include "network/events.hpp"

namespace agent::events {

namespace {

using components::Agent;
using components::AgentId;
using map::position::Position;
using map::storage::Map;

constexpr std::string_view kTarget = "agent::events";

// An entry whose entity is dead counts as unknown here but stays in the index; spawn and remove
// read the index themselves so that they can clear such an entry too.
std::optional<engine::Entity> find_agent(const engine::World& world, AgentId id) {
  const auto* map = world.resource<Map>();
  if (map == nullptr) return std::nullopt;
  const auto found = map->agent_entities.find(id);
  if (found == map->agent_entities.end() || !world.alive(found->second)) return std::nullopt;
  return found->second;
}

// Gives the creature's slot back and queues its despawn with its heads-up
// children; an entity that is no creature is left alone.
void remove_creature(engine::World& world, engine::Entity entity) {
  const auto* slot = world.get<instancing::AgentSlot>(entity);
  if (slot == nullptr || !world.has<Agent>(entity)) return;
  // The slot goes back at once while the despawn only joins the queue, so the slot has to be read
  // while the entity still carries it.
  if (auto records = world.resource_mut<material::AgentInstances>())
    records.bypass().release(slot->slot);
  world.commands().despawn(entity);
}

// Takes `id` out of both of the map's creature indexes.
void forget(engine::World& world, AgentId id) {
  if (auto map = world.resource_mut<Map>()) {
    map.bypass().unindex_agent(id);
    map.bypass().agent_entities.erase(id);
  }
}

// The caller names Value and Event is deduced, so one body serves health and mana. A creature
// without the Value component is skipped, not given one.
template <class Value, class Event>
void take_points(engine::World& world, const Event& event) {
  const auto entity = find_agent(world, event.agent_id);
  if (!entity) return;
  // Marked even when equal: bars, labels and the top panel follow the write.
  if (auto value = world.get_mut<Value>(*entity)) value.edit() = Value{event.current, event.max};
}

}  // namespace

void on_spawn_agent(engine::World& world, engine::On<network::events::SpawnAgent>& on) {
  auto& event = on.event();
  const auto* floors = world.resource<map::floors::FloorEntities>();
  // This also guards the (*floors)[z] lookup at the end, which has no check of its own.
  if (event.position.z >= map::floors::kFloorCount || floors == nullptr) {
    // Checked before anything is touched: no slot, material or index entry.
    logging::logger(kTarget)->warn(
        "server spawned {} on floor {}, which the map does not have; ignored", event.agent_id,
        event.position.z);
    return;
  }
  // A creature of the same id goes first, whatever becomes of the new one.
  std::optional<engine::Entity> old;
  if (const auto* map = world.resource<Map>()) {
    if (const auto found = map->agent_entities.find(event.agent_id);
        found != map->agent_entities.end())
      old = found->second;
  }
  // The index entry is dropped even when its entity is already dead; only the slot and despawn
  // need a living one.
  if (old) {
    if (world.alive(*old)) remove_creature(world, *old);
    forget(world, event.agent_id);
  }

  instancing::NewAgent fresh;
  fresh.id = event.agent_id;
  fresh.outfit = event.outfit.first;
  fresh.colors = event.outfit.second;
  fresh.facing = event.facing;
  fresh.speed = event.speed;
  fresh.position = event.position;
  fresh.name = std::move(event.name);
  fresh.kind = event.kind;
  // The message brings a single number, taken out of 100: 45 becomes 45 of 100. A later
  // AgentLifeChanged replaces both current and max.
  fresh.health = components::Health{event.health, 100};
  const auto entity = instancing::spawn_agent(world, std::move(fresh));
  // By now the old creature of this id is gone and nothing new has been indexed, so the id stays
  // unknown.
  if (!entity) {
    world.commands().trigger(network::events::ClientOutdated{});
    return;
  }
  auto& commands = world.commands();
  commands.insert(*entity, map::tile_agents::StackIndex{event.stack});
  if (auto map = world.resource_mut<Map>()) map.bypass().add_agent(event.agent_id, *entity);
  commands.add_child((*floors)[event.position.z], *entity);
}

void on_remove_agent(engine::World& world, engine::On<network::events::RemoveAgent>& on) {
  const auto* map = world.resource<Map>();
  if (map == nullptr) return;
  const auto found = map->agent_entities.find(on->agent_id);
  if (found == map->agent_entities.end()) return;
  // Copied out first, because forget erases the entry that `found` points to.
  const engine::Entity entity = found->second;
  forget(world, on->agent_id);
  if (world.alive(entity)) remove_creature(world, entity);
}

void on_move_agent(engine::World& world, engine::On<network::events::MoveAgent>& on) {
  const auto& event = on.event();
  const auto entity = find_agent(world, event.agent_id);
  if (!entity) return;
  auto queue = world.get_mut<movement::MoveQueue>(*entity);
  // A non-empty queue counts as busy even without Moving; otherwise a new step could overtake
  // those still waiting.
  if (world.has<movement::Moving>(*entity) || (queue && !queue->moves.empty())) {
    // Busy: the step waits its turn; without a queue it is dropped.
    if (queue)
      queue.edit().moves.emplace_back(
          movement::QueuedStep{event.stack, event.direction, event.from});
    return;
  }
  const auto* position = world.get<Position>(*entity);
  if (position == nullptr) return;
  // The position is queued ahead of the trigger because StartAgentMove carries no starting tile.
  auto& commands = world.commands();
  // Snapped to where the server says the step starts; the step places it.
  if (*position != event.from) commands.insert(*entity, event.from);
  commands.trigger(movement::StartAgentMove{event.stack, event.agent_id, event.direction});
}

void on_agent_life_changed(engine::World& world,
                           engine::On<network::events::AgentLifeChanged>& on) {
  take_points<components::Health>(world, on.event());
}

void on_agent_mana_changed(engine::World& world,
                           engine::On<network::events::AgentManaChanged>& on) {
  take_points<components::Mana>(world, on.event());
}

void on_agent_speed_updated(engine::World& world,
                            engine::On<network::events::AgentSpeedUpdated>& on) {
  const auto entity = find_agent(world, on->agent_id);
  if (!entity) return;
  if (auto agent = world.get_mut<Agent>(*entity)) agent.edit().speed = on->speed;
}

}  // namespace agent::events
