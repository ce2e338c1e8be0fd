/*
 * Turns a looked-at place into one line of text, trying the pack, the player, the creatures and
 * then the tile's items, and stopping at the first match.
 */
#include "tools/devserver/game/look.hpp"

#include <algorithm>

#include "tools/devserver/game/things.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game::look {

namespace {

namespace ids = make_assets::catalog::items;

bool fringe(std::uint16_t id) {
  return id == ids::grass_border_north || id == ids::grass_border_east ||
         id == ids::grass_border_south || id == ids::grass_border_west;
}

}  // namespace

std::string at(protocol::Position place, const play::Scene& scene, const world::TileSource& tiles,
               const backpack::Backpack& pack) {
  // Here x is a marker and not a map coordinate, so this test must come before any comparison with
  // map positions.
  if (place.x == protocol::kContainerPlace || place.x == protocol::kEquipmentPlace) {
    const auto item = pack.item_at(place);
    return item ? things::you_see(things::name(*item)) : "You see nothing.";
  }
  if (place == scene.player) return "You see yourself.";
  // The last creature listed on a tile stands on top of the others there.
  const auto creature = std::ranges::find_if(scene.creatures.rbegin(), scene.creatures.rend(),
                                             [&](const auto& c) { return c.position == place; });
  if (creature != scene.creatures.rend())
    return things::you_see(things::creature_name(creature->name, creature->kind));
  const protocol::Tile tile = tiles(place);
  // Tiles are listed bottom first, hence the reverse search. Sand under a northern grass fringe is
  // named as sand; an empty tile finds nothing.
  const auto top = std::ranges::find_if(tile.rbegin(), tile.rend(),
                                        [](const protocol::ItemEntry& e) { return !fringe(e.id); });
  if (top == tile.rend()) return "You see nothing.";
  return things::you_see(things::name(*top));
}

}  // namespace devserver::game::look
