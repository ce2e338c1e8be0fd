// The session's side of the landscape's changes over time: only a player
// whose window holds the changed tile is told, as the game server would.
#include <algorithm>

#include "tools/devserver/game/landscape.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/devserver/game/world.hpp"

namespace devserver::game {

Output Session::on_landscape_change() {
  Output out;
  if (!logged_in() || dead_) return out;
  const protocol::Position tile = landscape::kComingAndGoing;
  const auto floors = world::floors_seen_from(position_.z);
  if (std::ranges::find(floors, tile.z) == floors.end()) return out;
  const world::Window w = world::window(position_, tile.z);
  if (tile.x < w.x_start || tile.x > w.x_end || tile.y < w.y_start || tile.y > w.y_end) return out;
  send(out, protocol::server::TileUpdated{tile, ground_.tile_at(tile)});
  return out;
}

}  // namespace devserver::game
