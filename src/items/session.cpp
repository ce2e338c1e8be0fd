#include "items/session.hpp"

#include <unordered_set>

#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/world.hpp>

#include "items/container.hpp"
#include "items/instancing.hpp"
#include "items/material.hpp"
#include "items/ui_item.hpp"

namespace items::session {

void cleanup_session(engine::World& world) {
  auto& commands = world.commands();
  std::unordered_set<engine::Entity> roots;
  if (const auto* state = world.resource<instancing::ItemState>()) {
    for (const auto& [tile, root] : state->roots) {
      roots.insert(root);
      commands.despawn(root);
    }
  }
  // Drawables under a despawned root go with it; any other goes on its own.
  for (engine::Entity drawable :
       world.query<engine::Entity>(engine::With<material::SpawnedItem>{}).entities()) {
    bool under_root = false;
    for (engine::Entity up = world.parent(drawable); !up.is_null() && !under_root;
         up = world.parent(up)) {
      under_root = roots.contains(up);
    }
    if (!under_root) commands.despawn(drawable);
  }
  // The dragged icon is a root of its own, outside the in-game screen.
  ui_item::remove_dragged_icons(world);
  commands.remove_resource<container::PreventContainerCloseEvent>();
  commands.insert_resource(material::ItemInstances{});
  commands.insert_resource(instancing::ItemState{});
  commands.insert_resource(instancing::ChangedTileQueue{});
}

}  // namespace items::session
