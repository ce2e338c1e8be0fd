#include "core/session.hpp"

#include <engine/ecs/world.hpp>

#include "core/spells.hpp"
#include "core/status.hpp"
#include "core/systems.hpp"

namespace core::session {

void cleanup_session(engine::World& world) {
  // The connection task may still hold the shared value, so it is reset in
  // place rather than replaced.
  if (const auto* ping = world.resource<systems::PingState>())
    ping->value->store(0, std::memory_order_relaxed);
  auto& commands = world.commands();
  commands.insert_resource(systems::PingTimer{});
  commands.insert_resource(spells::SpellBook{});
  commands.insert_resource(spells::SpellCooldowns{});
  commands.insert_resource(status::PlayerStatuses{});
  commands.remove_resource<ActiveCharacter>();
}

}  // namespace core::session
