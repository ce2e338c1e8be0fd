// The weight of a decoded server message, as the incoming channel and the
// hold-back before the player's description count it: every kind that
// carries texts or lists, decoded at the largest a frame holds, weighs at
// least what it holds. Where the build's allocator can tell, that is the
// heap the message gives back when it goes; everywhere, at least the bytes
// of the texts and entries the case put in.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/messages/weight.hpp"
#include "wire.hpp"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace network::messages;
using wire::Bytes;
using wire::op;

// The bytes the program has allocated and not yet freed, when the build can
// tell (the sanitizer builds count every allocation at its requested size).
std::optional<std::size_t> live_heap_bytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return std::nullopt;
#endif
}

struct WeightCase {
  const char* name;
  Bytes body;
  // The bytes of the texts and list entries the body carries, as they are
  // held once decoded; the message holds at least these.
  std::size_t content;
};

std::vector<WeightCase> cases() {
  constexpr std::size_t kText = 60'000;  // a text filling most of a frame
  std::vector<WeightCase> c;

  wire::PlayerDescription player = wire::hero_description(std::string(kText, 'n'));
  c.push_back({"DescribePlayer", wire::describe_player(player), kText});

  Bytes full_tile;
  for (int i = 0; i < 10; ++i) full_tile.u16(100).u8(1);
  full_tile.end_of_items();
  c.push_back({"DescribeMap", op(2).pos(100, 100, 7).u8(7).repeat(kMapTiles, full_tile),
               kMapTiles * sizeof(Tile)});

  Bytes walk = op(4).pos(1, 1, 7);
  constexpr std::size_t kFloors = 100;
  for (std::size_t floor = 0; floor < kFloors; ++floor) {
    walk.u8(static_cast<std::uint8_t>(floor)).u8(255).repeat(255, Bytes{}.end_of_items());
  }
  walk.u8(0xFF);
  c.push_back({"PlayerWalkAck", walk, kFloors * 255 * sizeof(Tile)});

  c.push_back({"TextMessage", op(7).str(std::string(kText, 'x')).u8(1), kText});

  constexpr std::size_t kItems = 20'000;
  Bytes items;
  items.repeat(kItems, Bytes{}.u16(100).u8(1)).end_of_items();
  Bytes open = op(8).u16(1).u8(255).u8(0).short_str(std::string(255, 'b')).repeat(1, items);
  c.push_back({"OpenContainer", open, 255 + kItems * sizeof(ItemEntry)});
  c.push_back({"UpdateContainer", op(9).u16(1).repeat(1, items), kItems * sizeof(ItemEntry)});

  c.push_back({"SpawnAgent",
               op(17)
                   .u16(9)
                   .pos(10, 11, 7)
                   .u8(1)
                   .str(std::string(kText, 'r'))
                   .u32(30)
                   .u16(21)
                   .u8(5)
                   .u8(6)
                   .u8(7)
                   .u8(8)
                   .u16(110)
                   .u8(1)
                   .u8(2),
               kText});
  c.push_back({"ChatMessage",
               op(19)
                   .str(std::string(kText / 2, 'a'))
                   .u8(1)
                   .u16(0)
                   .u8(1)
                   .pos(5, 5, 7)
                   .str(std::string(kText / 2, 'h')),
               kText});

  constexpr std::size_t kChannels = 2'000;
  constexpr std::size_t kChannelName = 28;
  Bytes channels = op(20).u16(kChannels);
  channels.repeat(kChannels, Bytes{}.u16(1).str(std::string(kChannelName, 'c')));
  c.push_back({"ChannelList", channels, kChannels * (sizeof(ChannelEntry) + kChannelName)});

  c.push_back({"PrivateChatOpened", op(21).str(std::string(kText, 'p')), kText});
  c.push_back({"FloatingText",
               op(22).str(std::string(kText, 'f')).pos(3, 3, 7).u8(1).u8(1).u8(255).u8(0).u8(0),
               kText});

  constexpr std::size_t kDeltas = 30'000;
  c.push_back({"ShowEffect", op(25).u16(3).pos(8, 8, 7).repeat(kDeltas, Bytes{}.i8(1).i8(-1)),
               kDeltas * sizeof(PositionDelta)});

  Bytes skills = op(28).u64(1).u8(255);
  skills.repeat(255, Bytes{}.u8(3).u16(15).u16(100));
  c.push_back({"PlayerSkills", skills, 255 * sizeof(SkillEntry)});

  // A spell list whose texts fill the frame: the texts are the weight.
  constexpr std::size_t kSpells = 600;
  constexpr std::size_t kSpellText = 48;
  Bytes spells = op(32).u16(kSpells);
  spells.repeat(kSpells, Bytes{}
                             .u16(3)
                             .str(std::string(kSpellText, 's'))
                             .str(std::string(kSpellText, 'w'))
                             .u16(8)
                             .u16(2)
                             .u8(1)
                             .u8(1));
  c.push_back({"SpellList", spells, kSpells * (sizeof(core::spells::SpellInfo) + 2 * kSpellText)});

  constexpr std::size_t kOffers = 1'500;
  constexpr std::size_t kGoods = 2'000;
  Bytes shop = op(37).str(std::string(20'000, 'm')).u64(500).u16(kOffers);
  shop.repeat(kOffers, Bytes{}.u16(40).u8(0).u32(1000).u32(25).u32(10)).u16(kGoods);
  shop.repeat(kGoods, Bytes{}.u16(40).u8(0).u16(3));
  c.push_back({"Shop", shop,
               20'000 + kOffers * sizeof(game_ui::shop::state::ShopOffer) +
                   kGoods * sizeof(game_ui::shop::state::ShopGoods)});
  return c;
}

TEST(MessageWeight, EveryKindWeighsAtLeastWhatItHolds) {
  for (const WeightCase& c : cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(c.body.v.size(), 0xFFFFu) << "a case must fit one frame";
    std::optional<ServerMessage> message;
    {
      auto decoded = decode_message(c.body.v);
      ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
      message.emplace(std::move(*decoded));
    }
    ASSERT_EQ(message->kind_name(), c.name);
    const std::size_t weight = message_weight(*message);

    EXPECT_GE(weight, sizeof(ServerMessage) + c.content);
    if (const auto before = live_heap_bytes()) {
      message.reset();
      const std::size_t held = *before - *live_heap_bytes();
      EXPECT_GE(weight, sizeof(ServerMessage) + held);
    }
  }
}

}  // namespace
