/*
 * Keeps one session's changes to the ground as an overlay on the world. Reads go to a changed
 * tile's own list when there is one and to the world otherwise, while take, put and give_back copy
 * a tile into the overlay before altering it. None of those three sends anything, so tell has to
 * follow for the client to see the new list.
 */
#include "tools/devserver/game/ground.hpp"

#include <algorithm>

#include "tools/devserver/game/session.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game::ground {

namespace {

namespace ids = make_assets::catalog::items;

// The most items the client takes on one tile.
constexpr std::size_t kMaxItems = 10;

bool floor(std::uint16_t item) {
  return item == ids::grass || item == ids::dirt || item == ids::sand || item == ids::stone_floor;
}

bool wall(std::uint16_t item) {
  return item == ids::wall_horizontal || item == ids::wall_vertical || item == ids::wall_corner;
}

}  // namespace

// An id not listed here counts as loose, so a new item that must stay put has to be added.
bool fixed(std::uint16_t item) {
  switch (item) {
    case ids::grass:
    case ids::dirt:
    case ids::sand:
    case ids::stone_floor:
    case ids::water:
    case ids::roof:
    case ids::grass_border_north:
    case ids::grass_border_east:
    case ids::grass_border_south:
    case ids::grass_border_west:
    case ids::wall_horizontal:
    case ids::wall_vertical:
    case ids::wall_corner:
    case ids::tree:
    case ids::fallen_log:
    case ids::puddle:
    case ids::chest: return true;
    default: return false;
  }
}

bool stacks(std::uint16_t item) { return item == ids::gold_coin || item == ids::arrow; }

Tile Ground::tile_at(Position p) const {
  const auto it = changed_.find({p.x, p.y, p.z});
  return it != changed_.end() ? it->second : world::tile_at(p);
}

// The first change copies the world's list. The returned reference stays valid while other tiles
// are added, since a map does not move its entries.
Tile& Ground::changed(Position p) {
  const Key key{p.x, p.y, p.z};
  auto it = changed_.find(key);
  if (it == changed_.end()) it = changed_.emplace(key, world::tile_at(p)).first;
  return it->second;
}

void Ground::tell(Position p, Output& out) const {
  send(out, protocol::server::TileUpdated{p, tile_at(p)});
}

std::optional<ItemEntry> Ground::take(Position p, std::size_t index, std::uint16_t id,
                                      std::uint8_t amount) {
  // Checked on a copy, so a refused take leaves no entry in the overlay.
  const Tile now = tile_at(p);
  if (index >= now.size() || now[index].id != id || fixed(id)) return std::nullopt;
  Tile& tile = changed(p);
  ItemEntry taken = tile[index];
  // Taking 5 from a pile of 12 returns 5 and leaves 7. An amount of 0, or of 12 and more, takes
  // the whole entry.
  if (stacks(id) && amount >= 1 && amount < taken.count) {
    taken.count = amount;
    tile[index].count = static_cast<std::uint8_t>(tile[index].count - amount);
  } else {
    tile.erase(tile.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return taken;
}

bool Ground::put(Position p, ItemEntry item) {
  const Tile now = tile_at(p);
  const bool takes = std::ranges::any_of(now, [](const ItemEntry& e) { return floor(e.id); }) &&
                     std::ranges::none_of(now, [](const ItemEntry& e) { return wall(e.id); });
  if (!takes) return false;
  // The tile has a floor item by now, so back() exists. Coins 60 onto 30 merge into 90, even on a
  // full tile; 60 onto 50 would pass 100 and need an entry of their own.
  if (stacks(item.id) && now.back().id == item.id &&
      unsigned{now.back().count} + item.count <= kMaxPile) {
    changed(p).back().count = static_cast<std::uint8_t>(now.back().count + item.count);
  } else if (now.size() < kMaxItems) {
    changed(p).push_back(item);
  } else {
    return false;
  }
  return true;
}

void Ground::give_back(Position p, std::size_t index, ItemEntry item) {
  Tile& tile = changed(p);
  // After a split the rest still lies at the index, so 5 go back onto 7 to make 12. A whole item
  // is inserted again, at the end if the list has become shorter than the index.
  if (index < tile.size() && tile[index].id == item.id && stacks(item.id)) {
    tile[index].count = static_cast<std::uint8_t>(tile[index].count + item.count);
  } else {
    tile.insert(tile.begin() + static_cast<std::ptrdiff_t>(std::min(index, tile.size())), item);
  }
}

}  // namespace devserver::game::ground
