#include "core/systems.hpp"

#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>

#include "network/systems.hpp"

namespace core::systems {

void send_ping(engine::World& world) {
  auto timer = world.resource_mut<PingTimer>();
  const auto* time = world.resource<engine::Time>();
  if (!timer || !time) return;
  // One ping however often the timer came round in this step.
  if (timer.bypass().timer.tick(time->fixed_step()).times_finished_this_tick() == 0) return;
  world.commands().trigger(network::systems::SendMessage{
      network::messages::ClientMessage{network::messages::client::Ping{}}});
}

}  // namespace core::systems
