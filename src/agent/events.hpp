// The server's creature messages applied to creature entities: a creature
// appearing (or appearing anew), leaving, stepping, and its new health, mana
// or speed. Creatures are found through the map's index from id to entity;
// a message naming no known creature changes nothing.
#pragma once

#include <engine/ecs/observer.hpp>

namespace engine {
class World;
}
namespace network::events {
struct SpawnAgent;
struct RemoveAgent;
struct MoveAgent;
struct AgentLifeChanged;
struct AgentManaChanged;
struct AgentSpeedUpdated;
}  // namespace network::events

namespace agent::events {

/// Makes the creature (replacing one of the same id) on its tile and floor;
/// an outfit the assets lack reports the client outdated, and a floor the map
/// does not have leaves everything as it was.
void on_spawn_agent(engine::World& world, engine::On<network::events::SpawnAgent>& on);
/// Removes the creature and gives its record slot back.
void on_remove_agent(engine::World& world, engine::On<network::events::RemoveAgent>& on);
/// Starts the step at once when the creature is idle, else queues it.
void on_move_agent(engine::World& world, engine::On<network::events::MoveAgent>& on);
/// Takes the new health as it comes.
void on_agent_life_changed(engine::World& world, engine::On<network::events::AgentLifeChanged>& on);
/// Takes the new mana as it comes; a creature without mana ignores it.
void on_agent_mana_changed(engine::World& world, engine::On<network::events::AgentManaChanged>& on);
/// Takes the new speed for the next step.
void on_agent_speed_updated(engine::World& world,
                            engine::On<network::events::AgentSpeedUpdated>& on);

}  // namespace agent::events
