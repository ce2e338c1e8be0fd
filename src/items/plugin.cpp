/*
 * Wires the items into the app: `build` hands over resources, systems and observers, and the work
 * itself lies in the functions it names. Materials are set up at startup, the inventory window on
 * entry to the game, and leaving the game clears the session's state. In between, Update turns
 * changed tiles and animator phases into item records, and PostUpdate uploads them. Drags, dialog
 * buttons and server messages arrive apart from that, as events that the observers at the end
 * answer.
 */
#include "items/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>

#include "core/animation.hpp"
#include "core/game_state.hpp"
#include "core/session.hpp"
#include "core/sheet_eviction.hpp"
#include "game_ui/main_ui.hpp"
#include "items/container.hpp"
#include "items/events.hpp"
#include "items/instancing.hpp"
#include "items/inventory.hpp"
#include "items/material.hpp"
#include "items/session.hpp"
#include "items/split_dialog.hpp"
#include "items/ui_item.hpp"
#include "map/minimap_ui.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"

namespace items {

void ItemsPlugin::build(engine::App& app) {
  // The item material is a plain 2D material: the renderer prepares it
  // without a registration of its own, and the engine's UI plugin already
  // provides the slider widget.
  app.init_resource<material::ItemInstances>();
  // This queue, the item state and the instance records hold session data. They exist from here
  // on, and `cleanup_session` puts empty ones in their place when the game is left, so a further
  // resource of this kind needs its reset there too.
  app.init_resource<instancing::ChangedTileQueue>();
  app.init_resource<instancing::ItemState>();

  app.add_systems(engine::Startup, engine::system<&material::LoadedMaterials::setup>());
  app.add_systems(engine::OnEnter(core::GameState::InGame),
                  engine::system<&inventory::spawn_inventory_ui>()
                      .in_set(game_ui::RightDockWindowsSet{})
                      .after(game_ui::MainUiSet{})
                      .after(&map::minimap_ui::setup_minimap));
  // Tiles evicted in a frame lose their drawing in that frame.
  app.add_systems(engine::Update,
                  engine::group(engine::system<&instancing::process_tile_changed>().after(
                                    &map::viewport::evict_outside_viewport),
                                engine::system<&ui_item::move_dragged_item>(),
                                engine::system<&split_dialog::sync_split_slider>(),
                                engine::system<&container::container_content_changed>(),
                                engine::system<&inventory::update_inventory_ui>(),
                                engine::system<&inventory::update_capacity>())
                      .run_if(engine::in_state(core::GameState::InGame)));
  // Placed after the animators have advanced, because it copies their current cell; run earlier,
  // an icon would show its new cell a frame late.
  app.add_systems(engine::Update, engine::system<&ui_item::animate_ui_items>()
                                      .after(core::animation::AnimationSet{})
                                      .run_if(engine::in_state(core::GameState::InGame)));
  // Records follow this frame's animator phases and reach the buffer in the
  // same frame.
  app.add_systems(engine::Update, engine::system<&material::update_item_instances>()
                                      .after(core::animation::AnimationSet{})
                                      .run_if(engine::in_state(core::GameState::InGame)));
  app.add_systems(engine::PostUpdate, engine::system<&material::LoadedMaterials::upload>().run_if(
                                          engine::in_state(core::GameState::InGame)));
  app.add_systems(
      engine::OnExit(core::GameState::InGame),
      engine::system<&session::cleanup_session>().in_set(core::session::SessionCleanup{}));

  // A despawn removes the component too, so this also runs for the drawables that
  // `cleanup_session` despawns.
  app.add_observer<engine::OnRemove<material::SpawnedItem>>(material::on_remove_item);
  app.add_observer<core::sheet_eviction::SheetEvicted>(material::LoadedMaterials::on_sheet_evicted);
  app.add_observer<events::OpenSplitDialog>(split_dialog::on_open_split_dialog);
  // Button presses of other modal dialogs can arrive here as well; the handler picks out its own
  // by the `SplitDialog` on the root.
  app.add_observer<game_ui::modal::DialogButtonPressed>(split_dialog::on_split_dialog_button);
  app.add_observer<ui_item::ItemDragStarted>(ui_item::item_drag_started);
  app.add_observer<ui_item::ItemDragEnded>(ui_item::item_drag_ended);
  app.add_observer<network::events::OpenContainer>(container::on_open_container);
  app.add_observer<network::events::UpdateContainer>(container::on_update_container);
  app.add_observer<network::events::ContainerClosed>(container::on_container_closed_by_server);
  app.add_observer<engine::OnRemove<container::LootContainerUI>>(container::on_container_ui_closed);
  app.add_observer<events::OpenParentContainer>(container::on_open_parent_container);
}

}  // namespace items
