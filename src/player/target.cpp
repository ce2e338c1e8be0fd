/*
 * Keeps the combat target, the red square that marks it and the attack intent in step. Each change
 * made here raises a sequence number that travels with the intent, and a later loss message is
 * matched against it.
 */
#include "player/target.hpp"

#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>

#include "map/storage.hpp"
#include "network/events.hpp"
#include "player/interaction/intent.hpp"
#include "player/square.hpp"

namespace player::target {

namespace {

constexpr engine::render::Color kRed{1.0F, 0.0F, 0.0F, 1.0F};

}  // namespace

void refresh_target_square(engine::World& world, std::optional<AgentId> agent) {
  auto& commands = world.commands();
  // Old squares go first, so at most one is left, and none when the agent is empty or has no
  // entity on the map.
  for (auto [e] : world.query<engine::Entity>(engine::With<TargetSquare>{})) commands.despawn(e);
  if (!agent) return;
  const auto* map = world.resource<map::storage::Map>();
  if (!map) return;
  const auto it = map->agent_entities.find(*agent);
  if (it == map->agent_entities.end()) return;
  const auto root = commands.spawn(TargetSquare{});
  square::build(commands, it->second, root, 32.0F, kRed);
}

void change_combat_target(engine::World& world, std::optional<AgentId> agent) {
  auto target = world.resource_mut<CombatTarget>();
  if (!target) return;
  auto& edited = target.edit();
  edited.agent = agent;
  // Raised when the target is cleared as well, so every change has its own number.
  edited.seq += 1;
  const auto seq = edited.seq;
  refresh_target_square(world, agent);
  world.commands().trigger(interaction::intent::InteractionIntent{
      interaction::intent::InteractionIntent::Attack{seq, agent}});
}

void on_target_lost(engine::World& world, engine::On<network::events::TargetLost>& event) {
  auto target = world.resource_mut<CombatTarget>();
  // A loss that answers an earlier choice is ignored: after switching from seq 4 to 5, a message
  // with 4 must not clear the new target.
  if (!target || target->seq != event->seq) return;
  target.edit().agent.reset();
  refresh_target_square(world, std::nullopt);
}

}  // namespace player::target
