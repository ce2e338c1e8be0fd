// The items lying on the island's tiles as one session has changed them: a
// tile the player took from or dropped onto keeps its own list from then on;
// every other tile is the world's. Only loose things move (piles, flasks,
// crates, bags, weapons and clothes); grounds, walls, trees, puddles and the
// chest stay. A tile takes a dropped item when it has a floor (grass, dirt,
// sand or stone) and no wall, and holds fewer than ten items.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "tools/devserver/protocol/types.hpp"

namespace devserver::game {

struct Output;

namespace ground {

using protocol::ItemEntry;
using protocol::Position;
using protocol::Tile;

/// Whether the item stays where it lies.
bool fixed(std::uint16_t item);
/// Whether the item lies in piles whose count is how many there are.
bool stacks(std::uint16_t item);
/// The most items one pile holds, on the ground as in a container.
inline constexpr unsigned kMaxPile = 100;

class Ground {
 public:
  /// The items of `p`, bottom first.
  Tile tile_at(Position p) const;

  /// Takes the item `id` lying at `index` of tile `p`: `amount` of a pile
  /// (at least one, at most the pile), else the whole item. None when it is
  /// not there or does not move.
  std::optional<ItemEntry> take(Position p, std::size_t index, std::uint16_t id,
                                std::uint8_t amount);
  /// Lays `item` on top of tile `p` (onto a pile of its kind on top, when
  /// the sum fits); false when the tile takes nothing.
  bool put(Position p, ItemEntry item);
  /// Puts back at `index` what `take` took and nothing else could take.
  void give_back(Position p, std::size_t index, ItemEntry item);
  /// Tells the player what tile `p` now holds.
  void tell(Position p, Output& out) const;

 private:
  Tile& changed(Position p);

  using Key = std::tuple<std::uint16_t, std::uint16_t, std::uint8_t>;
  std::map<Key, Tile> changed_;
};

}  // namespace ground
}  // namespace devserver::game
