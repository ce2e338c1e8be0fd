#include "items/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>

#include "core/animation.hpp"
#include "core/game_state.hpp"
#include "core/session.hpp"
#include "core/sheet_eviction.hpp"
#include "items/instancing.hpp"
#include "items/material.hpp"
#include "items/session.hpp"
#include "map/viewport.hpp"

namespace items {

void ItemsPlugin::build(engine::App& app) {
  // The item material is a plain 2D material: the renderer prepares it
  // without a registration of its own, and the engine's UI plugin already
  // provides the slider widget.
  app.init_resource<material::ItemInstances>();
  app.init_resource<instancing::ChangedTileQueue>();
  app.init_resource<instancing::ItemState>();

  app.add_systems(engine::Startup, engine::system<&material::setup_resources>());
  // Tiles evicted in a frame lose their drawing in that frame.
  app.add_systems(engine::Update,
                  engine::group(engine::system<&instancing::process_tile_changed>().after(
                                    &map::viewport::evict_outside_viewport))
                      .run_if(engine::in_state(core::GameState::InGame)));
  // Records follow this frame's animator phases and reach the buffer in the
  // same frame.
  app.add_systems(engine::Update, engine::system<&material::update_item_instances>()
                                      .after(core::animation::AnimationSet{})
                                      .run_if(engine::in_state(core::GameState::InGame)));
  app.add_systems(engine::PostUpdate, engine::system<&material::upload_instance_buffer>().run_if(
                                          engine::in_state(core::GameState::InGame)));
  app.add_systems(engine::OnExit(core::GameState::InGame),
                  engine::system<&session::cleanup_session>().in_set(core::session::SessionCleanup{}));

  app.add_observer<engine::OnRemove<material::SpawnedItem>>(material::on_remove_item);
  app.add_observer<core::sheet_eviction::SheetEvicted>(material::on_sheet_evicted);
}

}  // namespace items
