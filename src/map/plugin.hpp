// The world map's plugin: the one place where the map's resources, observers
// and systems are registered with their schedules, sets and run conditions.
// Resources get their first values only when absent, so a test or an
// embedding may insert its own first.
#pragma once

#include <engine/app/plugin.hpp>

namespace map {

/// The set of the two draw-order systems (PostUpdate, before the transform
/// propagation); other subsystems order their draw-order writers before it.
struct DrawOrderSet {};

/// Registers the map store and its tile descriptions, the visible window
/// and its eviction, the floors and their visibility, the draw order, the
/// creature stacks, the minimap cells with their cache files, and the map's
/// session clean-up.
class MapPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace map
