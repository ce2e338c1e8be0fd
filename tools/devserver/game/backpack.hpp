// The player's backpack as the game server keeps it: the backpack worn in
// the backpack slot holds piles, a flask, a ring, two runes and a bag, and the
// bag holds more, bread among it. Using the worn backpack or the bag opens it, the parent button
// opens the holder, closes are remembered, and moves between the open
// containers, the equipment slots and the tiles around the player (whole
// items or part of a pile) are answered with the changed contents, tiles,
// equipment and capacity. A bag moved out of sight has its open window
// closed by the server; a bag never goes onto the ground, where its
// contents would be lost.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/devserver/game/ground.hpp"
#include "tools/devserver/protocol/client_messages.hpp"
#include "tools/devserver/protocol/types.hpp"

namespace devserver::game {

struct Output;

namespace backpack {

/// The container ids the server gives the worn backpack and the bag in it.
inline constexpr std::uint16_t kBackpackId = 1;
inline constexpr std::uint16_t kBagId = 2;
/// The capacity with nothing carried; each carried item costs 100.
inline constexpr std::uint32_t kFullCapacity = 40000;

/// One item in a container; `child` names the container a bag holds.
struct Slot {
  protocol::ItemEntry item;
  std::optional<std::uint16_t> child;
};

struct Container {
  std::string title;
  std::uint8_t capacity = 0;
  std::optional<std::uint16_t> parent;
  std::vector<Slot> slots;
};

/// The ground around the player, for moves from and to tiles.
struct Surroundings {
  ground::Ground& ground;
  /// Where the player stands: he takes from the tiles next to him and drops
  /// onto the tiles in his view.
  protocol::Position player;
};

/// One session's backpack.
class Backpack {
 public:
  Backpack();

  /// Answers a request about containers and carried items; false for any
  /// other. Without `around`, moves from a tile are not its to answer and
  /// moves onto a tile are refused.
  bool answer(const protocol::ClientMessage& request, Output& out, Surroundings* around = nullptr);

  const Container& container(std::uint16_t id) const { return containers_.at(id); }
  bool is_open(std::uint16_t id) const { return open_.contains(id); }

 private:
  void open(std::uint16_t id, Output& out);
  void move(const protocol::client::MoveItem& move, Output& out, Surroundings* around);
  void update(std::uint16_t id, Output& out) const;
  std::uint32_t capacity() const;

  std::map<std::uint16_t, Container> containers_;
  std::set<std::uint16_t> open_;
  /// What the equipment slots hold, by wire slot number.
  std::map<std::uint16_t, std::uint16_t> worn_;
};

}  // namespace backpack
}  // namespace devserver::game
