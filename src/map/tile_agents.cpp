/*
 * Carries positions into the map store and stack places back out to the entities. The first system
 * feeds changed positions to index_agent, which notes the touched tiles; the second takes those
 * notes and writes each creature's place.
 */
#include "map/tile_agents.hpp"

#include <optional>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>

#include "agent/components.hpp"
#include "map/position.hpp"
#include "map/storage.hpp"

namespace map::tile_agents {

void sync_tile_agents(engine::World& world) {
  auto map = world.resource_mut<storage::Map>();
  if (!map) return;
  auto& commands = world.commands();
  for (auto [entity, agent, position, stack] :
       world.query<engine::Entity, const agent::components::Agent, const position::Position,
                   engine::Opt<const StackIndex>>(engine::Changed<position::Position>{})) {
    std::optional<std::uint8_t> index;
    if (stack != nullptr) {
      index = stack->value;
      // Removed so that a later move without a server index puts the creature on top instead of
      // reusing this one.
      commands.remove<StackIndex>(entity);
    }
    map.edit().index_agent(agent.id, position, index);
  }
}

void restack_tile_agents(engine::World& world) {
  auto map = world.resource_mut<storage::Map>();
  if (!map || map->changed_stacks.empty()) return;
  // Takes the whole set and leaves an empty one, so a change is handled once.
  const auto changed = std::exchange(map.edit().changed_stacks, {});
  for (const auto& p : changed) {
    std::uint32_t i = 0;
    for (const auto id : map->agents_on(p)) {
      if (const auto found = map->agent_entities.find(id); found != map->agent_entities.end()) {
        if (auto slot = world.get_mut<StackSlot>(found->second)) slot.set_if_neq(StackSlot{i});
      }
      // Counts ids without an entity or slot too: in a list of a, unknown, b, creature b gets 2.
      ++i;
    }
  }
}

}  // namespace map::tile_agents
