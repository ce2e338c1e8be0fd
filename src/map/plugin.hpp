// The world map's plugin: the one place where the map's resources and
// systems are registered with their schedules. For now that is the start-up
// of the floor entities, which the map's drawn things are parented to.
#pragma once

#include <engine/app/plugin.hpp>

namespace map {

/// Registers the start-up of the floor entities.
class MapPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace map
