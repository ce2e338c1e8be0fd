#include "map/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>

#include "core/game_state.hpp"
#include "core/session.hpp"
#include "map/events.hpp"
#include "map/floors.hpp"
#include "map/minimap.hpp"
#include "map/session.hpp"
#include "map/storage.hpp"
#include "map/viewport.hpp"
#include "network/events.hpp"

namespace map {

void MapPlugin::build(engine::App& app) {
  app.init_resource<storage::Map>();
  app.init_resource<viewport::ViewportCenter>();
  app.init_resource<minimap::MinimapData>();

  app.add_observer<network::events::DescribeMap>(events::on_describe_map);
  app.add_observer<network::events::TileChanged>(events::on_tile_changed);

  app.add_systems(engine::Startup, engine::system<&floors::setup_floors>());
  app.add_systems(engine::OnExit(core::GameState::InGame),
                  engine::system<&session::cleanup_session>().in_set(core::session::SessionCleanup{}));
}

}  // namespace map
