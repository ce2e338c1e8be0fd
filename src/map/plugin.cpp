/*
 * Spreads the map's work over the app's schedules. Server events enter through two observers; in
 * PreUpdate moved creatures join their tiles' stacks, in Update tiles outside the window go, and
 * in PostUpdate floor visibility and drawing depths follow, so depths are worked out after the
 * stacks have settled. Minimap chunks are loaded at Startup and saved from FixedUpdate, at the end
 * of a session and in Last.
 */
#include "map/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/transform/transform.hpp>

#include "core/game_state.hpp"
#include "core/session.hpp"
#include "map/draw_order.hpp"
#include "map/events.hpp"
#include "map/floors.hpp"
#include "map/minimap.hpp"
#include "map/minimap_plugin.hpp"
#include "map/session.hpp"
#include "map/storage.hpp"
#include "map/tile_agents.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"

namespace map {

void MapPlugin::build(engine::App& app) {
  app.init_resource<storage::Map>();
  app.init_resource<draw_order::DrawOrigin>();
  app.init_resource<viewport::ViewportCenter>();
  app.init_resource<minimap::MinimapData>();
  app.init_resource<minimap::SaveTimer>();
  // Where the chunk files live and the one writer of them.
  app.init_resource<minimap::MinimapFolder>();
  app.init_resource<minimap::ChunkWriter>();

  app.add_plugin<MinimapPlugin>();

  app.add_observer<network::events::DescribeMap>(events::on_describe_map);
  app.add_observer<network::events::TileChanged>(events::on_tile_changed);

  // Not chained, so neither startup system may count on the other having run.
  app.add_systems(engine::Startup, engine::system<&minimap::load_from_disk>(),
                  engine::system<&floors::setup_floors>());
  // Chained because the first system fills the set of changed stacks that the second one drains;
  // the other way round, slots would lag a frame behind their lists.
  app.add_systems(engine::PreUpdate,
                  engine::chain(engine::system<&tile_agents::sync_tile_agents>(),
                                engine::system<&tile_agents::restack_tile_agents>())
                      .run_if(engine::in_state(core::GameState::InGame)));
  app.add_systems(engine::Update, engine::system<&viewport::evict_outside_viewport>().run_if(
                                      engine::in_state(core::GameState::InGame)));
  app.add_systems(engine::PostUpdate, engine::SystemConfigs(floors::UpdateFloorsVisibility{})
                                          .named("map::floors::update_floors_visibility"));
  // Depths reach the drawn transforms in the frame their key changed.
  app.add_systems(engine::PostUpdate,
                  engine::chain(engine::system<&draw_order::update_draw_origin>(),
                                engine::system<&draw_order::apply_draw_order>())
                      .in_set(DrawOrderSet{})
                      .before(engine::EngineSet::TransformPropagate));
  // Leaving the game stops these saves; cleanup_session then flushes the chunks still unsaved.
  app.add_systems(engine::FixedUpdate, engine::system<&minimap::save_dirty_chunks>().run_if(
                                           engine::in_state(core::GameState::InGame)));
  // Closing the window while in the game must not lose what was seen since
  // the last save.
  app.add_systems(engine::Last, engine::SystemConfigs(minimap::FlushChunksOnExit{})
                                    .named("map::minimap::flush_chunks_on_exit"));
  // Membership in SessionCleanup lets other systems order themselves around the whole set without
  // naming this one.
  app.add_systems(
      engine::OnExit(core::GameState::InGame),
      engine::system<&session::cleanup_session>().in_set(core::session::SessionCleanup{}));
}

}  // namespace map
