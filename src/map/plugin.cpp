#include "map/plugin.hpp"

#include <engine/app/app.hpp>

#include "map/floors.hpp"

namespace map {

void MapPlugin::build(engine::App& app) { app.add_systems(engine::Startup, engine::system<&floors::setup_floors>()); }

}  // namespace map
