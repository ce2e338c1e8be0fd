/*
 * Keeps the player's containers and worn items and turns requests about them into state changes
 * and messages to the client. A Position doubles as an address: x tells a map tile from an
 * equipment slot or a container, y is then the slot number or container id, and z the index in the
 * container. A move first removes the item with take, so put must place it or hand it to give_back
 * before tell_moved reports the result. Trades through exchange copy the state first and restore
 * it on failure. The carried flags and open_ decide what counts and what can be reached.
 */
#include "tools/devserver/game/backpack.hpp"

#include <algorithm>
#include <cstdlib>
#include <variant>

#include "tools/devserver/game/play.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/devserver/game/things.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/devserver/log.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game::backpack {

namespace {

namespace ids = make_assets::catalog::items;
namespace fluids = make_assets::catalog::fluids;
using protocol::ItemEntry;
using protocol::Position;
namespace client = protocol::client;
namespace server = protocol::server;

using ground::kMaxPile;
using ground::stacks;
using protocol::kContainerPlace;
using protocol::kEquipmentPlace;

bool on_tile(const Position& p) { return p.x < kEquipmentPlace; }

// Diagonals and the player's own tile count, another floor does not: from (97, 102, 7) the tile
// (98, 103, 7) is next to him and (99, 102, 7) is not.
bool next_to(const Position& player, const Position& p) {
  return p.z == player.z && std::abs(p.x - player.x) <= 1 && std::abs(p.y - player.y) <= 1;
}

// A flask's count is its fluid, so its pieces are told apart by it; other
// things that do not pile are the same whatever their count byte.
bool fluid(std::uint16_t id) { return id == ids::flask; }

bool is_ware(const ItemEntry& entry, Ware ware) {
  return entry.id == ware.id && (!fluid(ware.id) || entry.count == ware.subtype);
}

}  // namespace

// The bag is linked both ways, by the child of its slot in the backpack and by its own parent;
// moves have to keep the two in step. The chest has no parent and is not carried. No window is
// open at the start.
Backpack::Backpack() {
  containers_[kBackpackId] = Container{"Backpack",
                                       8,
                                       std::nullopt,
                                       {{{ids::gold_coin, 25}, {}},
                                        {{ids::flask, fluids::purple}, {}},
                                        {{ids::arrow, 30}, {}},
                                        {{ids::backpack, 1}, kBagId},
                                        {{ids::ring, 1}, {}},
                                        {{ids::fire_rune, 1}, {}},
                                        {{ids::healing_rune, 1}, {}}}};
  containers_[kBagId] = Container{
      "Bag",
      4,
      kBackpackId,
      {{{ids::gold_coin, 7}, {}}, {{ids::flask, fluids::red}, {}}, {{ids::bread, 1}, {}}}};
  containers_[kChestId] = Container{"Wooden chest",
                                    8,
                                    std::nullopt,
                                    {{{ids::gold_coin, 40}, {}},
                                     {{ids::battle_axe, 1}, {}},
                                     {{ids::amulet, 1}, {}},
                                     {{ids::charm, 1}, {}},
                                     {{ids::flask, fluids::blue}, {}}},
                                    false};
  const auto wire = [](protocol::Slot s) { return static_cast<std::uint16_t>(s); };
  worn_ = {
      {wire(protocol::Slot::Head), ids::helmet},    {wire(protocol::Slot::Backpack), ids::backpack},
      {wire(protocol::Slot::Chest), ids::armor},    {wire(protocol::Slot::RightHand), ids::shield},
      {wire(protocol::Slot::LeftHand), ids::sword}, {wire(protocol::Slot::Legs), ids::leg_guards},
      {wire(protocol::Slot::Feet), ids::boots}};
}

// Returning true means the request was dealt with, even if nothing came of it, such as closing a
// window that was not open. False leaves it to the caller.
bool Backpack::answer(const protocol::ClientMessage& request, Output& out, Surroundings* around) {
  if (const auto* use = std::get_if<client::UseItem>(&request)) {
    const Position& p = use->position;
    if (p.x == kEquipmentPlace && p.y == static_cast<std::uint16_t>(protocol::Slot::Backpack) &&
        worn_.contains(p.y)) {
      open(kBackpackId, out);
      return true;
    }
    if (on_tile(p) && use->item_id == ids::chest && p == world::kChest) {
      open_beside(kChestId, p, out, around);
      return true;
    }
    if (on_tile(p) && use->item_id == ids::backpack && bag_at_ == p) {
      open_beside(kBagId, p, out, around);
      return true;
    }
    if (p.x != kContainerPlace || !containers_.contains(p.y) || !reachable(p.y)) return false;
    const auto& slots = containers_.at(p.y).slots;
    // Only a slot with a child opens. In the fresh backpack index 3 is the bag and opens container
    // 2, while index 0, the coins, returns false.
    if (p.z >= slots.size() || !slots[p.z].child) return false;
    open(*slots[p.z].child, out);
    return true;
  }
  if (const auto* parent = std::get_if<client::OpenParentContainer>(&request)) {
    const auto it = containers_.find(parent->container_id);
    // A bag on the ground has no parent, so the request passes without a message.
    if (it != containers_.end() && it->second.parent && open_.contains(parent->container_id))
      open(*it->second.parent, out);
    return true;
  }
  if (const auto* close = std::get_if<client::CloseContainer>(&request)) {
    open_.erase(close->container_id);
    return true;
  }
  if (const auto* move = std::get_if<client::MoveItem>(&request)) {
    // Needed before the move starts: take, give_back and tell_moved use around unchecked when the
    // source is a tile.
    if (on_tile(move->from) && !around) return false;
    this->move(*move, out, around);
    return true;
  }
  return false;
}

// Sends the full contents each time, also when the window is already open. The id must exist in
// containers_, or at throws.
void Backpack::open(std::uint16_t id, Output& out) {
  const Container& c = containers_.at(id);
  server::OpenContainer message;
  message.container_id = id;
  message.title = c.title;
  for (const Slot& s : c.slots) message.items.push_back(s.item);
  message.capacity = c.capacity;
  message.has_parent = c.parent.has_value();
  open_.insert(id);
  send(out, message);
}

void Backpack::open_beside(std::uint16_t id, Position p, Output& out, Surroundings* around) {
  if (around && next_to(around->player, p)) {
    open(id, out);
  } else {
    send(out, server::TextMessage{"You are too far away.", protocol::TextType::ActionDenied});
  }
}

// Callers may pass a container whose window is closed; it is skipped here. Ids enter open_ only
// through open, so the lookup below cannot fail.
void Backpack::update(std::uint16_t id, Output& out) const {
  if (!open_.contains(id)) return;
  server::UpdateContainer message;
  message.container_id = id;
  for (const Slot& s : containers_.at(id).slots) message.items.push_back(s.item);
  send(out, message);
}

// A carried container can be reached with its window closed. The chest, or a bag on the ground,
// can be reached only while open, so walked ends access by taking it out of open_.
bool Backpack::reachable(std::uint16_t id) const {
  const auto it = containers_.find(id);
  return it != containers_.end() && (it->second.carried || open_.contains(id));
}

// Each container is summed on its own rather than through its parent, so a bag weighs in once as
// an item in its holder and its contents once under its own id.
std::uint32_t Backpack::load() const {
  std::uint32_t weight = 0;
  for (const auto& [id, c] : containers_) {
    if (!c.carried) continue;
    for (const Slot& s : c.slots) weight += things::weight(s.item);
  }
  for (const auto& [slot, item] : worn_) weight += things::weight(item);
  return weight;
}

std::optional<ItemEntry> Backpack::item_at(Position place) const {
  if (place.x == kContainerPlace && reachable(place.y)) {
    const auto& slots = containers_.at(place.y).slots;
    if (place.z < slots.size()) return slots[place.z].item;
  } else if (place.x == kEquipmentPlace) {
    if (const auto it = worn_.find(place.y); it != worn_.end()) return ItemEntry{it->second, 1};
  }
  return std::nullopt;
}

// The min keeps the unsigned subtraction from wrapping: a load of 61000 gives 0, not a huge
// number.
std::uint32_t Backpack::capacity() const { return kFullCapacity - std::min(kFullCapacity, load()); }

// Slots with a child are skipped, so a bag with its contents is never offered as a ware. At the
// start gold counts 25 + 7 = 32; the 40 coins in the chest are left out.
std::uint32_t Backpack::carried(Ware ware) const {
  std::uint32_t pieces = 0;
  for (const auto& [id, c] : containers_) {
    if (!c.carried) continue;
    for (const Slot& s : c.slots)
      if (!s.child && is_ware(s.item, ware)) pieces += stacks(ware.id) ? s.item.count : 1U;
  }
  // worn_ stores bare item ids and so cannot tell which fluid a flask holds.
  if (!stacks(ware.id) && !fluid(ware.id))
    for (const auto& [slot, item] : worn_) pieces += item == ware.id ? 1U : 0U;
  return pieces;
}

// Works in place and may stop short with pieces already gone, so a caller must restore the state
// on false, as exchange does. Containers are emptied in id order: 30 coins from piles of 25 and 7
// remove the backpack's pile and leave 2 in the bag.
bool Backpack::remove_pieces(Ware ware, std::uint32_t amount) {
  for (auto& [id, c] : containers_) {
    if (!c.carried) continue;
    for (std::size_t i = 0; i < c.slots.size() && amount > 0;) {
      Slot& s = c.slots[i];
      if (s.child || !is_ware(s.item, ware)) {
        ++i;
        continue;
      }
      const std::uint32_t here = stacks(ware.id) ? s.item.count : 1U;
      if (here > amount) {
        s.item.count = static_cast<std::uint8_t>(here - amount);
        amount = 0;
      } else {
        amount -= here;
        // The index stays put after an erase, because the next slot has moved into this position.
        c.slots.erase(c.slots.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
  for (auto it = worn_.begin(); it != worn_.end() && amount > 0 && !stacks(ware.id);) {
    if (it->second == ware.id && !fluid(ware.id)) {
      it = worn_.erase(it);
      --amount;
    } else {
      ++it;
    }
  }
  return amount == 0;
}

// Like remove_pieces it may leave a partial result on false, which exchange undoes. At the start
// the backpack has one free slot of 8 and the bag one of 4, so a third flask finds no room.
bool Backpack::add_pieces(Ware ware, std::uint32_t amount) {
  if (stacks(ware.id)) {
    for (auto& [id, c] : containers_) {
      if (!c.carried) continue;
      for (Slot& s : c.slots) {
        if (s.item.id != ware.id || s.item.count >= kMaxPile) continue;
        const std::uint32_t added = std::min<std::uint32_t>(amount, kMaxPile - s.item.count);
        s.item.count = static_cast<std::uint8_t>(s.item.count + added);
        amount -= added;
      }
    }
  }
  while (amount > 0) {
    const auto room = std::ranges::find_if(containers_, [](const auto& entry) {
      return entry.second.carried && entry.second.slots.size() < entry.second.capacity;
    });
    if (room == containers_.end()) return false;
    const std::uint32_t piece = stacks(ware.id) ? std::min<std::uint32_t>(amount, kMaxPile) : 1U;
    // For a flask the count byte carries the fluid, so it must not be read as a number of pieces;
    // the loop subtracts piece instead.
    const std::uint8_t count =
        static_cast<std::uint8_t>(stacks(ware.id) ? piece : (fluid(ware.id) ? ware.subtype : 1U));
    room->second.slots.insert(room->second.slots.begin(), Slot{{ware.id, count}, {}});
    amount -= piece;
  }
  return true;
}

// Removing comes before adding so that slots freed by the payment can take the goods. The weight
// is checked last, on the final state.
bool Backpack::exchange(Ware take, std::uint32_t take_amount, Ware give, std::uint32_t give_amount,
                        Output& out) {
  // These copies serve both to roll back and, on success, to find out what has to be told to the
  // client.
  const auto containers = containers_;
  const auto worn = worn_;
  const std::uint32_t before = capacity();
  if (!remove_pieces(take, take_amount) || !add_pieces(give, give_amount) ||
      load() > kFullCapacity) {
    containers_ = containers;
    worn_ = worn;
    return false;
  }
  for (const auto& [id, c] : containers_) {
    const auto& was = containers.at(id).slots;
    const bool same = std::ranges::equal(c.slots, was, [](const Slot& a, const Slot& b) {
      return a.item == b.item && a.child == b.child;
    });
    if (!same) update(id, out);
  }
  // add_pieces fills containers only, so a trade can empty an equipment slot but never fill one.
  for (const auto& [slot, item] : worn) {
    if (!worn_.contains(slot))
      send(out, server::IventorySlotUpdated{static_cast<protocol::Slot>(slot), std::nullopt});
  }
  if (capacity() != before) send(out, server::PlayerCapacityUpdated{capacity()});
  return true;
}

// A carried bag keeps its window, since bag_at_ is empty then.
void Backpack::walked(Position player, Output& out) {
  const auto close_away = [&](std::uint16_t id, std::optional<Position> at) {
    if (!at || !open_.contains(id) || next_to(player, *at)) return;
    open_.erase(id);
    send(out, server::ContainerClosed{id});
  };
  close_away(kChestId, world::kChest);
  close_away(kBagId, bag_at_);
}

// The capacity is read before anything moves and again after the bag's carried flag is refreshed,
// since dropping or picking up the bag changes the load by all it holds.
void Backpack::move(const client::MoveItem& move, Output& out, Surroundings* around) {
  const std::uint32_t before = capacity();
  const std::optional<Slot> taken = take(move, out, around);
  if (!taken) return;
  const std::optional<std::uint16_t> closed_bag = put(move, *taken, out, around);
  // What the bag holds counts as carried unless it lies on the ground.
  containers_.at(kBagId).carried = !bag_at_;
  // Runs after a refused move too, so a client that already showed the item elsewhere gets the
  // real contents again.
  tell_moved(move, out, around);
  if (closed_bag) send(out, server::ContainerClosed{*closed_bag});
  if (capacity() != before) send(out, server::PlayerCapacityUpdated{capacity()});
}

// Each early return comes before any change, so an empty result means the state is untouched. The
// item id in the request must match what lies there, which stops a move based on outdated
// contents.
std::optional<Slot> Backpack::take(const client::MoveItem& move, Output& out,
                                   Surroundings* around) {
  Slot taken;
  if (move.from.x == kContainerPlace) {
    const auto it = containers_.find(move.from.y);
    if (it == containers_.end() || !reachable(move.from.y) ||
        move.from.z >= it->second.slots.size())
      return std::nullopt;
    auto& slots = it->second.slots;
    Slot& source = slots[move.from.z];
    if (source.item.id != move.item_id) return std::nullopt;
    // The amount is held between 1 and the pile: from 25 coins, 0 takes 1 and 40 takes 25.
    const std::uint8_t amount =
        stacks(source.item.id) ? std::clamp<std::uint8_t>(move.amount, 1, source.item.count) : 1;
    taken = source;
    // A flask keeps its count because that is its fluid.
    taken.item.count = stacks(source.item.id) ? amount : source.item.count;
    // Taking 10 of 25 leaves 15 in the slot; taking them all removes the slot and shifts the later
    // ones down.
    if (stacks(source.item.id) && amount < source.item.count) {
      source.item.count = static_cast<std::uint8_t>(source.item.count - amount);
    } else {
      slots.erase(slots.begin() + move.from.z);
    }
  } else if (on_tile(move.from)) {
    if (!next_to(around->player, move.from)) return std::nullopt;
    const auto item = around->ground.take(move.from, move.stack_index, move.item_id, move.amount);
    if (!item) return std::nullopt;
    taken.item = *item;
    // The ground hands back a plain item, so the link to the bag's contents is restored from
    // bag_at_.
    if (item->id == ids::backpack && bag_at_ == move.from) {
      taken.child = kBagId;
      bag_at_.reset();
    }
  } else {
    const auto it = worn_.find(move.from.y);
    if (it == worn_.end() || it->second != move.item_id) return std::nullopt;
    taken.item = {it->second, 1};
    worn_.erase(it);
    send(out, server::IventorySlotUpdated{static_cast<protocol::Slot>(move.from.y), std::nullopt});
  }
  return taken;
}

// The item is already out of its old place here. The result is the id of a container whose window
// has to close, which move reports after the changed contents.
std::optional<std::uint16_t> Backpack::put(const client::MoveItem& move, const Slot& taken,
                                           Output& out, Surroundings* around) {
  // A bag goes only where it stays carried, so its contents keep counting.
  if (move.to.x == kContainerPlace && reachable(move.to.y) && move.to.y != taken.child &&
      (containers_.at(move.to.y).carried || !taken.child)) {
    auto& target = containers_.at(move.to.y);
    auto& slots = target.slots;
    // The index applies after take has removed the item. Moving the whole first pile of 7 slots to
    // index 6 leaves 6 slots, so it is appended.
    const std::size_t at = std::min<std::size_t>(move.to.z, slots.size());
    if (at < slots.size() && slots[at].item.id == taken.item.id && stacks(taken.item.id) &&
        slots[at].item.count + taken.item.count <= kMaxPile) {
      slots[at].item.count = static_cast<std::uint8_t>(slots[at].item.count + taken.item.count);
    } else if (slots.size() < target.capacity) {
      // Also reached by a pile that would pass kMaxPile if merged; it gets a slot of its own.
      slots.insert(slots.begin() + at, taken);
      // Keeps the parent button leading to the new holder.
      if (taken.child) containers_.at(*taken.child).parent = move.to.y;
    } else {
      give_back(move, taken, out, around);
    }
  } else if (move.to.x == kEquipmentPlace && move.to.y <= 10 && !worn_.contains(move.to.y) &&
             !stacks(taken.item.id)) {
    worn_[move.to.y] = taken.item.id;
    send(out, server::IventorySlotUpdated{static_cast<protocol::Slot>(move.to.y), taken.item.id});
    // A bag put on is no longer in reach as a container here: its window closes.
    if (taken.child && open_.erase(*taken.child) > 0) return taken.child;
  } else if (on_tile(move.to) && around && play::in_view(around->player, move.to) &&
             around->ground.put(move.to, taken.item)) {
    // Laid on the ground; a bag lies there with what it holds, out of reach
    // as a container until the player opens it from beside it.
    if (taken.child) {
      bag_at_ = move.to;
      containers_.at(*taken.child).parent.reset();
      if (open_.erase(*taken.child) > 0) return taken.child;
    }
  } else {
    // Refusals by ground.put end here as well as occupied equipment slots, piles meant for one,
    // and tiles out of view.
    give_back(move, taken, out, around);
  }
  return std::nullopt;
}

// Undoes take at the source. A bag's parent needs no repair, because take leaves it alone and put
// changes it only once the bag is placed.
void Backpack::give_back(const client::MoveItem& move, const Slot& taken, Output& out,
                         Surroundings* around) {
  if (move.from.x == kContainerPlace) {
    auto& slots = containers_.at(move.from.y).slots;
    if (move.from.z < slots.size() && slots[move.from.z].item.id == taken.item.id &&
        stacks(taken.item.id)) {
      // The rest of a split pile is still there: 15 coins get their 10 back.
      slots[move.from.z].item.count =
          static_cast<std::uint8_t>(slots[move.from.z].item.count + taken.item.count);
    } else {
      slots.insert(slots.begin() + std::min<std::size_t>(move.from.z, slots.size()), taken);
    }
  } else if (on_tile(move.from)) {
    around->ground.give_back(move.from, move.stack_index, taken.item);
    // take cleared this, and without it the bag's contents would count as carried while it lies on
    // the ground.
    if (taken.child) bag_at_ = move.from;
  } else {
    worn_[move.from.y] = taken.item.id;
    // take has already told the client that the slot is empty, so that has to be corrected.
    send(out, server::IventorySlotUpdated{static_cast<protocol::Slot>(move.from.y), taken.item.id});
  }
}

// Equipment changes are not repeated here, as take, put and give_back send those themselves.
void Backpack::tell_moved(const client::MoveItem& move, Output& out, Surroundings* around) const {
  if (on_tile(move.from)) around->ground.tell(move.from, out);
  if (on_tile(move.to) && around && !(move.to == move.from)) around->ground.tell(move.to, out);
  if (move.from.x == kContainerPlace) update(move.from.y, out);
  if (move.to.x == kContainerPlace && move.to.y != move.from.y) update(move.to.y, out);
}

}  // namespace devserver::game::backpack
