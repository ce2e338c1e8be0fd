// The development server's merchant and the skills it raises: the merchant
// stands near the spawn, opens a trade when greeted close by and makes the
// purchases and sales the player can pay for or carries, paid in the gold
// coins he carries; walking brings no progress, ordering an attack sword
// progress.
#include <gtest/gtest.h>

#include "game_client.hpp"
#include "running_server.hpp"

namespace {

using devserver_test::game_token;
using devserver_test::GameClient;
using devserver_test::RunningServer;
namespace cl = network::messages;
using agent::components::AgentId;
using agent::components::WalkingDirection;
using game_ui::skills::types::SkillType;
using items::item::ItemId;
using map::position::Position;

TEST(DevServerTrade, TheMerchantNearTheSpawnTradesWhenGreeted) {
  RunningServer server;
  GameClient client(server);
  client.send(cl::client::Login{game_token(server)});
  client.expect<cl::server::DescribePlayer>();
  for (int floor = 0; floor <= 7; ++floor) client.expect<cl::server::DescribeMap>();
  for (int wolf = 0; wolf < 3; ++wolf) client.expect<cl::server::SpawnAgent>();
  const auto merchant = client.expect<cl::server::SpawnAgent>();
  EXPECT_EQ(merchant.agent_id, AgentId{900});
  EXPECT_EQ(merchant.kind, agent::components::AgentKind::Npc);
  EXPECT_EQ(merchant.position, (Position{103, 98, 7}));
  // The neighbour stands where he speaks.
  EXPECT_EQ(client.expect<cl::server::SpawnAgent>().name, "Old Bram");
  const auto skills = client.expect<cl::server::PlayerSkills>();
  EXPECT_EQ(skills.skills.size(), 7U);
  client.expect<cl::server::SpellList>();

  // A greeting that is not one leaves him be; the next answer is the ping's.
  client.send(cl::client::Say{"hello", core::text::SayTarget{core::text::SayTarget::Local{}}});
  client.expect<cl::server::ChatMessage>();
  client.send(cl::client::Ping{});
  client.expect<cl::server::Pong>();

  client.send(cl::client::Say{"Hi", core::text::SayTarget{core::text::SayTarget::Local{}}});
  client.expect<cl::server::ChatMessage>();
  const auto shop = client.expect<cl::server::Shop>();
  EXPECT_EQ(shop.npc_name, merchant.name);
  EXPECT_GT(shop.money, 0U);
  EXPECT_TRUE(std::ranges::any_of(shop.offers, [](const auto& o) { return o.buy != 0; }));
  EXPECT_TRUE(std::ranges::any_of(shop.offers, [](const auto& o) { return o.sell != 0; }));
  // Each ware he buys is one the player carries.
  for (const auto& o : shop.offers) {
    if (o.sell == 0) continue;
    EXPECT_TRUE(o.buy != 0 || std::ranges::any_of(shop.goods,
                                                  [&](const auto& g) {
                                                    return g.item_id == o.item_id.value &&
                                                           g.subtype == o.subtype;
                                                  }))
        << fmt::format("{}", o);
  }
}

TEST(DevServerTrade, PurchasesAndSalesMoveTheGoodsAndTheCoins) {
  RunningServer server;
  GameClient client(server);
  const auto player = client.log_in(game_token(server));
  client.send(cl::client::Say{"trade", core::text::SayTarget{core::text::SayTarget::Local{}}});
  client.expect<cl::server::ChatMessage>();
  const auto opened = client.expect<cl::server::Shop>();
  const auto count = [](const cl::server::Shop& shop, std::uint16_t id) {
    for (const auto& g : shop.goods)
      if (g.item_id == id) return int{g.count};
    return 0;
  };
  const auto price = [&](std::uint16_t id, bool buying) {
    for (const auto& o : opened.offers)
      if (o.item_id.value == id && o.subtype == 0) return buying ? o.buy : o.sell;
    return 0U;
  };
  constexpr std::uint16_t kArrow = 140;
  constexpr std::uint16_t kSword = 175;
  constexpr std::uint16_t kShield = 174;

  // The money is the gold coins the backpack holds: 25 in it and 7 in its bag.
  EXPECT_EQ(opened.money, 32U);

  // Ten arrows for 30 coins: the capacity loses the arrows' weight and gains the coins'.
  client.send(cl::client::ShopBuy{ItemId{kArrow}, 0, 10});
  EXPECT_EQ(client.expect<cl::server::PlayerCapacityUpdated>().capacity,
            player.capacity - 10 * 70 + 30 * 10);
  const auto bought = client.expect<cl::server::Shop>();
  EXPECT_EQ(bought.money, opened.money - 10 * price(kArrow, true));
  EXPECT_EQ(count(bought, kArrow), count(opened, kArrow) + 10);

  // The sword sold leaves the hand that held it.
  client.send(cl::client::ShopSell{ItemId{kSword}, 0, 1});
  const auto hand = client.expect<cl::server::IventorySlotUpdated>();
  EXPECT_EQ(hand.slot, items::item::InventorySlot::LeftHand);
  EXPECT_FALSE(hand.item_id);
  client.expect<cl::server::PlayerCapacityUpdated>();
  const auto sold = client.expect<cl::server::Shop>();
  EXPECT_EQ(sold.money, bought.money + price(kSword, false));
  EXPECT_EQ(count(sold, kSword), 0);

  // Refused, in the merchant's words: a ware he does not sell, more than is
  // carried, more than the gold pays for.
  for (const auto& [request, words] : std::vector<std::pair<cl::ClientMessage, std::string>>{
           {cl::client::ShopBuy{ItemId{kShield}, 0, 1}, "I do not sell that."},
           {cl::client::ShopSell{ItemId{kSword}, 0, 1}, "You do not have that many."},
           {cl::client::ShopBuy{ItemId{kSword}, 0, 255}, "You do not have enough gold."}}) {
    client.send(request);
    const auto said = client.expect<cl::server::ChatMessage>();
    EXPECT_EQ(said.author, "Ulrik the Trader");
    EXPECT_EQ(said.text, words);
  }
}

TEST(DevServerTrade, SkillsRiseWithFightingNotWithWalking) {
  RunningServer server;
  GameClient client(server);
  const auto skills = [&] {
    client.send(cl::client::Login{game_token(server)});
    client.expect<cl::server::DescribePlayer>();
    for (int floor = 0; floor <= 7; ++floor) client.expect<cl::server::DescribeMap>();
    for (int agent = 0; agent < 5; ++agent) client.expect<cl::server::SpawnAgent>();
    auto listed = client.expect<cl::server::PlayerSkills>();
    client.expect<cl::server::SpellList>();
    return listed;
  }();
  const auto start = [&](SkillType type) {
    for (const auto& [t, p] : skills.skills)
      if (t == type) return p;
    return game_ui::skills::types::SkillProgress{};
  };

  // A step brings nothing: the answer to the ping follows the step's.
  client.send(cl::client::MovePlayer{WalkingDirection::West});
  client.send(cl::client::Ping{});
  client.expect<cl::server::PlayerWalkAck>();
  client.expect<cl::server::Pong>();

  client.send(cl::client::SetTarget{AgentId{101}, 1});
  const auto sword = client.expect<cl::server::SkillUpdated>();
  EXPECT_EQ(sword.skill, SkillType::Sword);
  const auto sword_before = start(SkillType::Sword);
  EXPECT_EQ(sword.progress.level * 10000 + sword.progress.percent_bp,
            sword_before.level * 10000 + sword_before.percent_bp + 1250);

  // Dropping the target is no blow.
  client.send(cl::client::SetTarget{std::nullopt, 2});
  client.send(cl::client::Ping{});
  client.expect<cl::server::Pong>();
}

}  // namespace
