/*
 * Ends a session: minimap chunks are flushed at once, while the resets and removals are only
 * queued as commands.
 */
#include "map/session.hpp"

#include <engine/ecs/world.hpp>

#include "map/minimap.hpp"
#include "map/minimap_ui.hpp"
#include "map/storage.hpp"
#include "map/viewport.hpp"

namespace map::session {

void cleanup_session(engine::World& world) {
  minimap::flush_dirty_chunks(world);
  auto& commands = world.commands();
  // A fresh Map also drops both creature indexes and any pending changed_stacks, and its
  // containers draw new hash seeds.
  commands.insert_resource(storage::Map{});
  commands.insert_resource(viewport::ViewportCenter{});
  commands.insert_resource(minimap::SaveTimer{});
  commands.remove_resource<minimap_ui::MinimapImageHandle>();
  commands.remove_resource<minimap_ui::MinimapZoom>();
  commands.remove_resource<minimap_ui::MinimapWindow>();
}

}  // namespace map::session
