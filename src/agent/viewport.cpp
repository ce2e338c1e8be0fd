/*
 * Compares every creature's tile with the map's window on each run and sets its visibility to
 * match.
 */
#include "agent/viewport.hpp"

#include <engine/ecs/world.hpp>
#include <engine/transform/visibility.hpp>

#include "agent/components.hpp"
#include "map/position.hpp"
#include "map/viewport.hpp"
#include "player/components.hpp"

namespace agent::viewport {

std::optional<map::position::Position> player_position(engine::World& world) {
  if (auto found =
          world.single<const map::position::Position>(engine::With<player::components::Player>{}))
    return *found;
  return std::nullopt;
}

void hide_agents_outside_viewport(engine::World& world) {
  const auto* center = world.resource<map::viewport::ViewportCenter>();
  if (center == nullptr || !center->center) return;
  // Looked up once for the whole loop. With no player creature, or several, it is empty and the
  // window test has only the centre.
  const auto player = player_position(world);
  for (auto [position, visibility] : world.query<const map::position::Position, engine::Visibility>(
           engine::With<components::Agent>{})) {
    const bool kept = map::viewport::is_kept(*center->center, player, position);
    // Inherited, not Visible, so a hidden parent still hides the creature.
    visibility.set_if_neq(kept ? engine::Visibility::Inherited : engine::Visibility::Hidden);
  }
}

}  // namespace agent::viewport
