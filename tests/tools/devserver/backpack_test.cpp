// The player's backpack on the development server: opening the worn
// backpack and the bag in it, the parent, closes, moves of whole items and
// of part of a pile, equipment changes and the capacity, each checked by
// decoding the answer with the client's own decoder.
#include "tools/devserver/game/backpack.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "decoded_output.hpp"
#include "network/messages/server.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/make_assets/catalog.hpp"

namespace {

namespace ids = make_assets::catalog::items;
namespace backpack = devserver::game::backpack;
namespace client = devserver::protocol::client;
namespace msg = network::messages;
using devserver::protocol::Position;

// In a Position whose x is this mark, the other two fields address a slot: y is the container's id
// and z the slot counted from 0. So {kContainer, kBackpackId, 3} is the fourth slot of the open
// backpack.
constexpr std::uint16_t kContainer = 0xFFFF;
// Here y picks the equipment slot and z stays 0. The numbers run one ahead of the indices in
// wire::PlayerDescription::equipment: 3 is the backpack (index 2) and 9 the ring (index 8).
constexpr std::uint16_t kEquipment = 0xFFFE;

// Sends one request and returns what the client would read from the output. `handled` is the
// expected return of Backpack::answer; pass false for a request that the backpack must leave to
// other code. The check is an EXPECT because a gtest ASSERT can't be used in a function that
// returns a value.
std::vector<msg::ServerMessage> answer(backpack::Backpack& b,
                                       const devserver::protocol::ClientMessage& request,
                                       bool handled = true) {
  devserver::game::Output out;
  EXPECT_EQ(b.answer(request, out), handled);
  return devserver_test::decoded(out);
}

// Despite its name it accepts longer lists and only requires that `index` exists. The result
// refers into `messages`, so bind it by reference only when the vector is a named variable; when
// the argument is a temporary, copy the message.
template <class T>
const T& only(const std::vector<msg::ServerMessage>& messages, std::size_t index = 0) {
  // A list that is too short fails here and then throws from at(). A message of another type
  // throws from std::get, which gtest reports as a failure of the test.
  EXPECT_GT(messages.size(), index);
  return std::get<T>(messages.at(index));
}

// Unwraps the ids so that an entry compares directly with a pair of a catalog id and a count.
std::vector<std::pair<std::uint16_t, std::uint8_t>> entries(
    const std::vector<msg::ItemEntry>& items) {
  std::vector<std::pair<std::uint16_t, std::uint8_t>> out;
  for (const auto& [id, count] : items) out.emplace_back(id.value, count);
  return out;
}

client::UseItem use(Position p, std::uint16_t id) { return client::UseItem{p, id, 0}; }

TEST(Backpack, TheWornBackpackAndTheBagInItOpenAndTheBagLeadsBack) {
  backpack::Backpack b;
  const auto opened = answer(b, use({kEquipment, 3, 0}, ids::backpack));
  const auto& pack = only<msg::server::OpenContainer>(opened);
  EXPECT_EQ(pack.container_id.value, backpack::kBackpackId);
  EXPECT_EQ(pack.title, "Backpack");
  EXPECT_EQ(pack.capacity, 8);
  EXPECT_FALSE(pack.has_parent);
  // The first slot starts with 25 gold coins; the pile test below computes its sums from this
  // number.
  EXPECT_EQ(entries(pack.items)[0], std::make_pair(ids::gold_coin, std::uint8_t{25}));

  // Copied, not bound by reference, because the vector that answer() returns dies at the end of
  // this statement.
  const auto bag = only<msg::server::OpenContainer>(
      answer(b, use({kContainer, backpack::kBackpackId, 3}, ids::backpack)));
  EXPECT_EQ(bag.container_id.value, backpack::kBagId);
  EXPECT_TRUE(bag.has_parent);

  // The request names the child, the bag, and the reply describes the container around it.
  const auto parent =
      only<msg::server::OpenContainer>(answer(b, client::OpenParentContainer{backpack::kBagId}));
  EXPECT_EQ(parent.container_id.value, backpack::kBackpackId);
  answer(b, client::CloseContainer{backpack::kBagId});
  EXPECT_FALSE(b.is_open(backpack::kBagId));
  // Using an item that holds nothing is not the backpack's to answer.
  EXPECT_TRUE(
      answer(b, use({kContainer, backpack::kBackpackId, 0}, ids::gold_coin), false).empty());
}

TEST(Backpack, PartOfAPileMovesIntoTheBagAndTheCapacityFollows) {
  backpack::Backpack b;
  answer(b, use({kEquipment, 3, 0}, ids::backpack));
  answer(b, use({kContainer, backpack::kBackpackId, 3}, ids::backpack));
  // Moves 10 of the 25 coins onto the bag's first slot, where they join the pile already there.
  // That leaves 15 in the backpack and makes 17 in the bag, so the bag began with 7.
  const auto moved = answer(b, client::MoveItem{{kContainer, backpack::kBackpackId, 0},
                                                ids::gold_coin,
                                                10,
                                                0,
                                                {kContainer, backpack::kBagId, 0}});
  ASSERT_EQ(moved.size(), 2u);  // both contents; the number carried stays
  // The container that gave the coins is reported first, the one that received them second.
  EXPECT_EQ(entries(only<msg::server::UpdateContainer>(moved, 0).items)[0],
            std::make_pair(ids::gold_coin, std::uint8_t{15}));
  EXPECT_EQ(entries(only<msg::server::UpdateContainer>(moved, 1).items)[0],
            std::make_pair(ids::gold_coin, std::uint8_t{17}));
}

TEST(Backpack, EquippingFromTheBackpackAndBackChangesTheSlotButNotTheCapacity) {
  backpack::Backpack b;
  answer(b, use({kEquipment, 3, 0}, ids::backpack));
  // Both values are taken before the ring moves, so the later checks compare against the starting
  // state and not against fixed numbers.
  const auto held = b.container(backpack::kBackpackId).slots.size();
  const auto capacity = b.capacity();
  // What is worn weighs as much as what is carried in the backpack.
  const auto worn =
      answer(b, client::MoveItem{
                    {kContainer, backpack::kBackpackId, 4}, ids::ring, 1, 0, {kEquipment, 9, 0}});
  // One message for the equipment slot and one for the backpack; a message about the capacity
  // would make it three.
  ASSERT_EQ(worn.size(), 2u);
  const auto& slot = only<msg::server::IventorySlotUpdated>(worn, 0);
  EXPECT_EQ(slot.item_id, std::optional{items::item::ItemId{ids::ring}});
  // The ring was a single item, so its slot disappears from the list instead of staying behind
  // empty.
  EXPECT_EQ(only<msg::server::UpdateContainer>(worn, 1).items.size(), held - 1);
  EXPECT_EQ(b.capacity(), capacity);

  const auto back =
      answer(b, client::MoveItem{
                    {kEquipment, 9, 0}, ids::ring, 1, 0, {kContainer, backpack::kBackpackId, 0}});
  // The equipment slot is again reported first, though it is now the source of the move and not
  // its target.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_FALSE(only<msg::server::IventorySlotUpdated>(back, 0).item_id);
  EXPECT_EQ(b.capacity(), capacity);
}

TEST(Backpack, ABagPutOnIsClosedByTheServerAndAFullContainerTakesNothing) {
  backpack::Backpack b;
  answer(b, use({kEquipment, 3, 0}, ids::backpack));
  answer(b, use({kContainer, backpack::kBackpackId, 3}, ids::backpack));
  // Slot 3 holds the bag itself, which was opened just before, so this moves a container while its
  // window is open.
  const auto put_on = answer(
      b, client::MoveItem{
             {kContainer, backpack::kBackpackId, 3}, ids::backpack, 1, 0, {kEquipment, 0, 0}});
  bool closed = false;
  // Looks through the whole answer, so the close message may stand anywhere among the slot and
  // content updates.
  for (const auto& m : put_on)
    if (const auto* c = std::get_if<msg::server::ContainerClosed>(&m))
      closed = c->container_id.value == backpack::kBagId;
  EXPECT_TRUE(closed);

  // The bag holds four at most.
  for (std::uint8_t i = 0; i < 2; ++i)
    answer(b, client::MoveItem{{kContainer, backpack::kBackpackId, 0},
                               ids::gold_coin,
                               1,
                               0,
                               {kContainer, backpack::kBagId, 4}});
  EXPECT_EQ(b.container(backpack::kBagId).slots.size(), 4u);
  // A copy of the item, since the move below may change the slots. At most two of the 25 coins
  // have left, so the pile still fills slot 0.
  const auto before = b.container(backpack::kBackpackId).slots.front().item;
  // Even a move that changes nothing must be claimed by the backpack: answer() expects true here
  // by default.
  answer(b, client::MoveItem{{kContainer, backpack::kBackpackId, 1},
                             ids::flask,
                             1,
                             0,
                             {kContainer, backpack::kBagId, 4}});
  EXPECT_EQ(b.container(backpack::kBagId).slots.size(), 4u);
  EXPECT_EQ(b.container(backpack::kBackpackId).slots.front().item, before);
}

}  // namespace
