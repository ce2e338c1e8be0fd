#include "core/status.hpp"

#include <engine/ecs/world.hpp>

namespace core::status {

void on_player_status_updated(engine::World& world,
                              engine::On<network::events::PlayerStatusUpdated>& event) {
  // Inserting always counts as a change, even with an equal value.
  world.insert_resource(PlayerStatuses{event->status});
}

}  // namespace core::status
