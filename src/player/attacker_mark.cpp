/*
 * Puts a black square on the creature behind a damage event and takes it off when its timer ends.
 * The handler finds the creature through the map's id table, then looks among its children for a
 * square to restart before it builds a new one. The expiry system advances the timers by frame
 * time and despawns finished squares.
 */
#include "player/attacker_mark.hpp"

#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>

#include "map/storage.hpp"
#include "network/events.hpp"
#include "player/square.hpp"

namespace player::attacker_mark {

namespace {

constexpr engine::render::Color kBlack{0.0F, 0.0F, 0.0F, 1.0F};

}  // namespace

void on_player_damaged_by(engine::World& world,
                          engine::On<network::events::PlayerDamagedBy>& event) {
  const auto* map = world.resource<map::storage::Map>();
  if (!map) return;
  const auto it = map->agent_entities.find(event->agent_id);
  // The table can still name an entity that is gone, so being listed is not enough.
  if (it == map->agent_entities.end() || !world.alive(it->second)) return;
  const engine::Entity creature = it->second;
  if (const auto* children = world.children(creature)) {
    for (const engine::Entity child : *children) {
      if (auto square = world.get_mut<AttackerSquare>(child)) {
        square.edit().timer.reset();
        return;
      }
    }
  }
  auto& commands = world.commands();
  const auto root = commands.spawn(AttackerSquare{});
  square::build(commands, creature, root, 28.0F, kBlack);
}

void expire_attacker_squares(engine::World& world) {
  const auto delta = world.res<engine::Time>().delta();
  auto& commands = world.commands();
  for (auto [e, square] : world.query<engine::Entity, AttackerSquare>()) {
    if (square.edit().timer.tick(delta).finished()) commands.despawn(e);
  }
}

}  // namespace player::attacker_mark
