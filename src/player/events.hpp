// The player's own events and the handlers of the server's description of
// the player and of his equipment: the description spawns the own creature
// with `Player` and the `PlayerInventory`; slot and capacity updates keep the
// inventory current. Walking and turning go through `MovePlayer` and
// `ChangePlayerDirection`, which only the key routing triggers.
#pragma once

#include <engine/ecs/observer.hpp>

#include "agent/components.hpp"

namespace engine {
class World;
}

namespace player::events {

/// Walk one step in `direction` (queued; a key step cancels an automatic walk).
struct MovePlayer {
  agent::components::WalkingDirection direction = agent::components::WalkingDirection::North;
  friend bool operator==(const MovePlayer&, const MovePlayer&) = default;
};

/// Turn on the spot to face `direction`.
struct ChangePlayerDirection {
  agent::components::FacingDirection direction = agent::components::FacingDirection::North;
  friend bool operator==(const ChangePlayerDirection&, const ChangePlayerDirection&) = default;
};

}  // namespace player::events

namespace network::events {
struct SpawnPlayer;
struct IventorySlotUpdated;
struct PlayerCapacityUpdated;
}  // namespace network::events

namespace player::events {

/// Spawns the own creature with `Player` and the `PlayerInventory`, in place
/// of the creature of an earlier description; an item or outfit the client
/// does not know spawns nothing and tells the client it is outdated, and a
/// floor the map does not have is ignored (logged).
void spawn_player(engine::World& world, engine::On<network::events::SpawnPlayer>& event);
/// Puts one equipment slot's new item in place, or empties it.
void on_slot_update(engine::World& world, engine::On<network::events::IventorySlotUpdated>& event);
/// Takes the capacity as the server sends it.
void on_capacity_update(engine::World& world,
                        engine::On<network::events::PlayerCapacityUpdated>& event);
/// Asks for `InGame` once the own creature exists.
void check_game_ready(engine::World& world);

}  // namespace player::events
