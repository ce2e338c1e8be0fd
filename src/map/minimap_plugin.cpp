#include "map/minimap_plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>

#include "core/game_state.hpp"
#include "game_ui/main_ui.hpp"
#include "map/minimap_ui.hpp"

namespace map {

void MinimapPlugin::build(engine::App& app) {
  // The equipment window orders itself after it: the map runs without the
  // items' plugin in some apps, never the items without the map.
  app.add_systems(engine::OnEnter(core::GameState::InGame),
                  engine::system<&minimap_ui::setup_minimap>()
                      .in_set(game_ui::RightDockWindowsSet{})
                      .after(game_ui::MainUiSet{}));
  app.add_systems(engine::Update, engine::system<&minimap_ui::update_minimap_image>().run_if(
                                      engine::in_state(core::GameState::InGame)));
}

}  // namespace map
