#include "map/session.hpp"

#include <engine/ecs/world.hpp>

#include "map/storage.hpp"
#include "map/viewport.hpp"

namespace map::session {

void cleanup_session(engine::World& world) {
  auto& commands = world.commands();
  commands.insert_resource(storage::Map{});
  commands.insert_resource(viewport::ViewportCenter{});
}

}  // namespace map::session
