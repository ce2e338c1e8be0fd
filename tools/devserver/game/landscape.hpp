// What the development server's island shows of the map items to a new
// player, laid over the island's own ground: a dirt path with grass fringes
// along its edges and the beach's, stacked crates whose tops rise with the
// pile, a fallen log cut over two tiles, piles of every size, puddles and
// flasks of several fluids, roofs one floor up over the house and over a
// shelter east of the spawn, and a pile of coins that comes and goes.
// Computed from the position and the clock alone; nothing is stored.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "tools/devserver/protocol/types.hpp"

namespace devserver::game::landscape {

using protocol::Position;
using protocol::Tile;

/// The island's own items of a tile, before the landscape is laid over it.
using Island = std::function<Tile(Position)>;

/// The items of `p`: the island's, with the landscape's laid over them. The
/// coin pile of `kComingAndGoing` lies there while `coins_shown` is true.
Tile tile_at(Position p, const Island& island, bool coins_shown);

/// Whether an item the landscape adds cannot be walked on.
bool blocks(std::uint16_t item);

/// The tile whose coin pile comes and goes, next to the spawn.
inline constexpr Position kComingAndGoing{98, 101, 7};
/// How long the pile lies there, and how long it is gone.
inline constexpr std::chrono::seconds kComingAndGoingPeriod{3};

/// Whether the pile lies on its tile at `now`: every other period.
bool coins_shown(std::chrono::steady_clock::time_point now);

/// When the pile next appears or goes after `now`.
std::chrono::steady_clock::time_point next_coin_change(std::chrono::steady_clock::time_point now);

}  // namespace devserver::game::landscape
