// Tile descriptions from the server into the map store. Every description,
// whether of a whole floor, a single tile or the edge that came into view
// with a step, goes through `update_tile`, which replaces the tile's items,
// tells the creatures when its elevation changed and keeps its minimap cell.
// A tile naming an item the client does not know changes nothing; neither
// does one on a floor the map does not have.
#pragma once

#include <cstdint>
#include <vector>

#include <engine/ecs/observer.hpp>
#include <engine/ecs/world.hpp>

#include "agent/components.hpp"
#include "core/items.hpp"
#include "map/minimap.hpp"
#include "map/position.hpp"
#include "map/storage.hpp"
#include "network/messages/fields.hpp"

namespace network::events {
struct DescribeMap;
struct TileChanged;
}  // namespace network::events

namespace map::events {

using position::Position;

/// The items of one tile, bottom first; the first empty entry ends the list.
using TileDescription = network::messages::Tile;

/// The highest floor; 7 is the ground.
inline constexpr std::uint8_t kMaxFloor = 15;

/// Applies `description` to the tile at `position`. False when the tile was
/// not applied: an item id missing from `configs` (then `ClientOutdated` is
/// queued) or a floor above 15 (logged); nothing was changed then. Its
/// events are queued on `commands`.
bool update_tile(const TileDescription& description, const Position& position, storage::Map& map,
                 const core::items::ItemConfigs& configs, minimap::MinimapData& minimap,
                 engine::Commands& commands);

/// Applies the 18 x 14 tiles of a floor's description at their window
/// positions and queues each applied one for drawing; then takes its centre.
/// A description of a floor, or around a centre on a floor, that the map
/// does not have changes nothing (logged).
void on_describe_map(engine::World& world, engine::On<network::events::DescribeMap>& on);

/// Applies one changed tile and queues it for drawing.
void on_tile_changed(engine::World& world, engine::On<network::events::TileChanged>& on);

/// The positions that enter floor `floor`'s window when the character has
/// stepped onto `position` in `direction`: the new row and/or column, runs
/// going upwards, a diagonal's shared corner once (in the row). The list
/// ends before the first position beyond 65535, so a caller pairing it with
/// the server's descriptions in order never applies one to another tile.
std::vector<Position> iter_expansion(const Position& position, std::uint8_t floor,
                                     agent::components::WalkingDirection direction);

}  // namespace map::events
