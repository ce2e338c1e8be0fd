#include "agent/session.hpp"

#include <engine/ecs/world.hpp>

#include "agent/components.hpp"
#include "agent/material.hpp"

namespace agent::session {

void cleanup_session(engine::World& world) {
  auto& commands = world.commands();
  for (engine::Entity entity :
       world.query<engine::Entity>(engine::With<components::Agent>{}).entities()) {
    commands.despawn(entity);
  }
  // Slots released after this belong to the old manager and are ignored.
  commands.insert_resource(material::AgentInstances{});
}

}  // namespace agent::session
