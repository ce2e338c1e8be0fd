// The development server's world: a small island on the ground floor with a
// house, a pond and a few trees, computed from the position alone (nothing
// is stored), the wolves that patrol it, and the client's window rule that
// says which tiles a map description or a step's new edge covers.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "tools/devserver/protocol/server_messages.hpp"
#include "tools/devserver/protocol/types.hpp"

namespace devserver::game::world {

using protocol::Position;
using protocol::Tile;
using protocol::WalkDirection;

/// The ground floor; the island lies there, every other floor is empty.
inline constexpr std::uint8_t kGroundFloor = 7;
/// Where every character enters the world.
inline constexpr Position kSpawn{100, 100, kGroundFloor};
/// The wooden chest in the house, a container the player can open.
inline constexpr Position kChest{108, 96, kGroundFloor};

/// The items on a tile, bottom first.
Tile tile_at(Position p);

/// Where the items of a tile come from: the world's own, or a session's
/// changes laid over them.
using TileSource = std::function<Tile(Position)>;

/// Whether the ground there can be walked on (creatures are not considered).
bool walkable(Position p);

/// The tile one step away; x and y wrap around like 16-bit numbers.
Position step(Position from, WalkDirection direction);

/// The tiles a window of the client covers: columns x_start..x_end, rows y_start..y_end.
struct Window {
  int x_start;
  int x_end;
  int y_start;
  int y_end;
};

/// The window of floor `floor` around `center`: 18 x 14 tiles, shifted one tile to the
/// south-east for every floor above the centre's floor, clamped at 0.
Window window(Position center, std::uint8_t floor);

/// The floors a character on floor z sees: 0 to 7 above ground, z - 2 to z + 2 (within
/// 8 to 15) below it.
std::vector<std::uint8_t> floors_seen_from(std::uint8_t z);

/// The map description of one floor around `center`.
protocol::server::DescribeMap describe_floor(Position center, std::uint8_t floor,
                                             const TileSource& tiles = tile_at);

/// The tiles that enter the window of `floor` when a character steps onto `to` in
/// `direction`, in the order the client pairs them with the descriptions.
std::vector<Position> expansion(Position to, std::uint8_t floor, WalkDirection direction);

/// The acknowledgement of a step onto `to`: the new edge of every floor in view.
protocol::server::PlayerWalkAck walk_ack(Position to, WalkDirection direction,
                                         const TileSource& tiles = tile_at);

/// A creature that walks the same loop over and over.
struct Patrol {
  std::uint16_t agent_id;
  std::string_view name;
  Position start;
  /// The loop's steps; it ends where it began.
  std::vector<WalkDirection> route;
};

/// The wolves of the island.
const std::vector<Patrol>& patrols();

/// Their speed and the health the client shows for them (a percentage).
inline constexpr std::uint16_t kWolfSpeed = 200;
inline constexpr std::uint32_t kWolfHealth = 100;

}  // namespace devserver::game::world
