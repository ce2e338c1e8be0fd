// The player's backpack as the game server keeps it: the backpack worn in
// the backpack slot holds piles, a flask, a ring, two runes and a bag, and the
// bag holds more, bread among it. Using the worn backpack or the bag opens it, the parent button
// opens the holder, closes are remembered, and moves between the open
// containers, the equipment slots and the tiles around the player (whole
// items or part of a pile) are answered with the changed contents, tiles,
// equipment and capacity. A bag moved out of sight has its open window
// closed by the server. A bag laid on the ground keeps its contents, which
// are then no longer carried; like the wooden chest in the house it opens
// from next to it and is closed by the server once the player walks away,
// and picked up it is carried again with all it holds. What lies in the
// chest is never carried. The capacity is what the player
// may still carry: the full capacity less the weight of everything worn
// and carried. Trades exchange carried things for gold coins whole or not
// at all.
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

/// The container ids the server gives the worn backpack, the bag in it and the chest.
inline constexpr std::uint16_t kBackpackId = 1;
inline constexpr std::uint16_t kBagId = 2;
inline constexpr std::uint16_t kChestId = 3;
/// The capacity with nothing carried, in hundredths of an ounce.
inline constexpr std::uint32_t kFullCapacity = 60000;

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
  /// Whether the player carries it (the chest stays in the house).
  bool carried = true;
};

/// A kind of thing as the merchant trades it: an item id, and the fluid of a flask.
struct Ware {
  std::uint16_t id = 0;
  std::uint8_t subtype = 0;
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

  /// The item at a container slot the player can reach or in an equipment slot.
  std::optional<protocol::ItemEntry> item_at(protocol::Position place) const;
  /// What the player may still carry, in hundredths of an ounce.
  std::uint32_t capacity() const;
  /// How many pieces of `ware` the player carries, in his containers and worn.
  std::uint32_t carried(Ware ware) const;
  /// Takes `take_amount` pieces of `take` from what is carried (containers
  /// first, then what is worn) and puts `give_amount` pieces of `give` into
  /// the carried containers (onto piles of their kind, then into the first
  /// free slot, front first), and tells the client what changed. Nothing
  /// changes and false is returned when too few are carried, there is no
  /// room, or the weight would pass the capacity.
  bool exchange(Ware take, std::uint32_t take_amount, Ware give, std::uint32_t give_amount,
                Output& out);
  /// After the player's step to `player`: the windows of the chest and of a
  /// bag on the ground close when they are out of reach.
  void walked(protocol::Position player, Output& out);

 private:
  void open(std::uint16_t id, Output& out);
  /// Opens a container lying on tile `p` when the player stands next to it.
  void open_beside(std::uint16_t id, protocol::Position p, Output& out, Surroundings* around);
  // A move in phases: the items taken from where they lie (nothing when
  // they are not there), put where they go or given back, and the changed
  // places told.
  void move(const protocol::client::MoveItem& move, Output& out, Surroundings* around);
  std::optional<Slot> take(const protocol::client::MoveItem& move, Output& out,
                           Surroundings* around);
  std::optional<std::uint16_t> put(const protocol::client::MoveItem& move, const Slot& taken,
                                   Output& out, Surroundings* around);
  void give_back(const protocol::client::MoveItem& move, const Slot& taken, Output& out,
                 Surroundings* around);
  void tell_moved(const protocol::client::MoveItem& move, Output& out, Surroundings* around) const;
  void update(std::uint16_t id, Output& out) const;
  std::uint32_t load() const;
  bool reachable(std::uint16_t id) const;
  bool remove_pieces(Ware ware, std::uint32_t amount);
  bool add_pieces(Ware ware, std::uint32_t amount);

  std::map<std::uint16_t, Container> containers_;
  std::set<std::uint16_t> open_;
  /// The tile the bag lies on, while it lies on the ground. A backpack taken
  /// from that tile is the bag, whichever of several lying there it is.
  std::optional<protocol::Position> bag_at_;
  /// What the equipment slots hold, by wire slot number.
  std::map<std::uint16_t, std::uint16_t> worn_;
};

}  // namespace backpack
}  // namespace devserver::game
