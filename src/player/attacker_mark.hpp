// Attacker marks: a black square for one second of frame time on every
// creature that damages the player; a new hit restarts it. A creature has at
// most one; the mark goes with its creature.
#pragma once

#include <engine/ecs/observer.hpp>
#include <engine/time/timer.hpp>

namespace engine {
class World;
}
namespace network::events {
struct PlayerDamagedBy;
}

namespace player::attacker_mark {

/// The root of an attacker square, with its one-second life.
struct AttackerSquare {
  engine::Timer timer{std::chrono::seconds{1}, engine::TimerMode::Once};
};

/// Draws, or restarts, the attacker's square.
void on_player_damaged_by(engine::World& world,
                          engine::On<network::events::PlayerDamagedBy>& event);
/// Removes squares whose second is over.
void expire_attacker_squares(engine::World& world);

}  // namespace player::attacker_mark
