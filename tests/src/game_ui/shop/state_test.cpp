/*
 * Checks the shop's data without a window: how offers become labelled rows with an amount, how
 * numbers are grouped, and how `ShopState` follows the network events. The row tests are pure
 * calls on a `Trade` built from a table. The state tests load `ShopPlugin` into a bare test app,
 * trigger events and read the resource back.
 */
#include "game_ui/shop/state.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>
#include <engine/testing/test_app.hpp>

#include "core/items.hpp"
#include "game_ui/shop/plugin.hpp"
#include "network/events.hpp"

namespace {

using game_ui::shop::ShopPlugin;
using game_ui::shop::state::grouped;
using game_ui::shop::state::OfferRow;
using game_ui::shop::state::rows;
using game_ui::shop::state::ShopGoods;
using game_ui::shop::state::ShopOffer;
using game_ui::shop::state::ShopState;
using game_ui::shop::state::Tab;
using game_ui::shop::state::Trade;
using game_ui::shop::state::Ware;
using items::item::ItemId;

// Item 10 has a name that can take a fluid, item 11 a plain one with capitals, and item 12 a
// config without a name. Item 99 is left out on purpose by the table that uses it as an unknown
// id. No flags are set, yet item 10 still gets its fluid label.
core::items::ItemConfigs configs() {
  core::items::ItemConfigs out;
  const auto add = [&](std::uint16_t id, std::optional<std::string> name) {
    auto config = std::make_shared<items::item::ItemConfig>();
    config->id = ItemId{id};
    config->name = std::move(name);
    out.configs[ItemId{id}] = config;
  };
  add(10, "vial");
  add(11, "Golden Sword");
  add(12, std::nullopt);
  return out;
}

// The arguments are all plain integers, so swapping weight, buy and sell compiles silently. The
// order is id, subtype, weight, buy price, sell price.
ShopOffer offer(std::uint16_t id, std::uint8_t subtype, std::uint32_t weight, std::uint32_t buy,
                std::uint32_t sell) {
  return ShopOffer{
      .item_id = ItemId{id}, .subtype = subtype, .weight = weight, .buy = buy, .sell = sell};
}

TEST(ShopRows, LabelsFiltersAndLimits) {
  struct Case {
    const char* name;
    std::vector<ShopOffer> offers;
    // Limits the buy tab only: 500 at a price of 10 allows 50. With 0 the offer is still listed,
    // with an amount of 0. The sell cases have no money and still reach 100.
    std::uint64_t money;
    // What the player carries, keyed by id and subtype together. With five of {10, 1} and three of
    // {10, 7}, an offer for subtype 7 can be sold three times, not eight.
    std::vector<std::pair<Ware, std::uint16_t>> goods;
    // An offer whose price for this tab is 0 is left out of the tab altogether, which differs from
    // an offer listed with amount 0.
    Tab tab;
    // Matched against the finished label, not the configured name: "mud" finds the vial of subtype
    // 7. Outer spaces and tabs and the letters' case make no difference, while the space inside
    // "GOLDEN sw" counts.
    const char* search;
    // Limits by whole items: 250 with a weight of 100 allows 2, although the money would pay for
    // 100. A weight of 0 lifts this limit even when the capacity is 0.
    std::uint32_t capacity;
    // The fields are label, id, subtype, the price for the chosen tab, weight and the largest
    // amount. That amount never exceeds 100 in either direction, so 150 carried still gives 100.
    std::vector<OfferRow> expected;
  };
  // Labels have fallbacks: an unknown id and a config without a name both read "item" and the id.
  // Subtype 20 is the last one with a fluid name here; 21 falls back to the plain "vial".
  const Case cases[] = {
      {"money 0 lists the line without an amount",
       {offer(11, 0, 0, 10, 0)},
       0,
       {},
       Tab::Buy,
       "",
       1000,
       {{"Golden Sword", 11, 0, 10, 0, 0}}},
      {"weight 0: capacity does not limit",
       {offer(11, 0, 0, 10, 0)},
       500,
       {},
       Tab::Buy,
       "",
       0,
       {{"Golden Sword", 11, 0, 10, 0, 50}}},
      {"capacity limits",
       {offer(11, 0, 100, 10, 0)},
       1000,
       {},
       Tab::Buy,
       "",
       250,
       {{"Golden Sword", 11, 0, 10, 100, 2}}},
      {"at most 100",
       {offer(11, 0, 0, 1, 0)},
       1'000'000,
       {},
       Tab::Buy,
       "",
       0,
       {{"Golden Sword", 11, 0, 1, 0, 100}}},
      {"sell: not carried",
       {offer(11, 0, 0, 0, 7)},
       0,
       {},
       Tab::Sell,
       "",
       0,
       {{"Golden Sword", 11, 0, 7, 0, 0}}},
      {"sell: carried 150",
       {offer(11, 0, 0, 0, 7)},
       0,
       {{{11, 0}, 150}},
       Tab::Sell,
       "",
       0,
       {{"Golden Sword", 11, 0, 7, 0, 100}}},
      {"sell: the subtype is part of the ware",
       {offer(10, 7, 0, 0, 7)},
       0,
       {{{10, 1}, 5}, {{10, 7}, 3}},
       Tab::Sell,
       "",
       0,
       {{"vial of mud", 10, 7, 7, 0, 3}}},
      {"buy 0 is on the sell tab only",
       {offer(11, 0, 0, 0, 5), offer(10, 0, 0, 0, 0)},
       100,
       {},
       Tab::Buy,
       "",
       0,
       {}},
      {"sell 0 is on the buy tab only",
       {offer(11, 0, 0, 5, 0), offer(10, 0, 0, 0, 0)},
       0,
       {},
       Tab::Sell,
       "",
       0,
       {}},
      {"fluid label and search",
       {offer(10, 7, 0, 1, 0), offer(11, 0, 0, 1, 0)},
       3,
       {},
       Tab::Buy,
       "mud",
       0,
       {{"vial of mud", 10, 7, 1, 0, 3}}},
      {"search misses", {offer(10, 7, 0, 1, 0)}, 3, {}, Tab::Buy, "water", 0, {}},
      {"search ignores the label's case",
       {offer(11, 0, 0, 1, 0)},
       3,
       {},
       Tab::Buy,
       "golden",
       0,
       {{"Golden Sword", 11, 0, 1, 0, 3}}},
      {"search as typed: spaces around, any case",
       {offer(11, 0, 0, 1, 0), offer(12, 0, 0, 1, 0)},
       3,
       {},
       Tab::Buy,
       " \tGOLDEN sw  ",
       0,
       {{"Golden Sword", 11, 0, 1, 0, 3}}},
      {"unknown item and nameless config",
       {offer(99, 0, 0, 1, 0), offer(12, 0, 0, 1, 0)},
       1,
       {},
       Tab::Buy,
       "",
       0,
       {{"item 99", 99, 0, 1, 0, 1}, {"item 12", 12, 0, 1, 0, 1}}},
      {"subtype beyond the fluids",
       {offer(10, 21, 0, 1, 0), offer(10, 20, 0, 1, 0)},
       1,
       {},
       Tab::Buy,
       "",
       0,
       {{"vial", 10, 21, 1, 0, 1}, {"vial of chocolate", 10, 20, 1, 0, 1}}},
      {"offer order kept",
       {offer(12, 0, 0, 1, 0), offer(11, 0, 0, 1, 0), offer(10, 1, 0, 1, 0)},
       0,
       {},
       Tab::Buy,
       "",
       0,
       {{"item 12", 12, 0, 1, 0, 0},
        {"Golden Sword", 11, 0, 1, 0, 0},
        {"vial of water", 10, 1, 1, 0, 0}}},
  };
  const auto items = configs();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Trade trade{.npc_name = "Ulrik", .offers = c.offers, .goods = {}, .money = c.money};
    for (const auto& [ware, count] : c.goods) trade.goods[ware] = count;
    // Compares whole vectors, so an extra row, a missing one or a changed order fails as well as a
    // wrong field.
    EXPECT_EQ(rows(trade, c.tab, c.search, c.capacity, items), c.expected);
  }
}

TEST(ShopRows, GroupsDigitsInThrees) {
  // Up to 999 there is no comma, and groups of zeros keep their full width. The last case is the
  // largest 64-bit value, whose 20 digits leave a first group of two.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0"},
      {100, "100"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {1000000, "1,000,000"},
      {18446744073709551615ULL, "18,446,744,073,709,551,615"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(grouped(n), text) << n;
}

TEST(ShopState, FollowsTheMerchantsMessages) {
  engine::testing::TestApp app;
  app.app().add_plugins(ShopPlugin{});
  app.step();
  auto& world = app.world();
  EXPECT_FALSE(world.res<ShopState>().trade);

  network::events::ShopReceived first;
  first.npc_name = "Ulrik";
  first.money = 120;
  first.offers = {offer(11, 0, 10, 5, 2)};
  // Item 11 with subtype 0 comes twice. The later count wins, so 7 is expected, not the sum 10,
  // and the map holds two entries.
  first.goods = {ShopGoods{11, 0, 3}, ShopGoods{10, 2, 1}, ShopGoods{11, 0, 7}};
  world.trigger(first);
  // No frame runs between the trigger and this read, so the state has to be updated while the
  // event is handled. The reference reaches into the resource, which is why the checks after the
  // next message fetch the trade again.
  const auto& trade = world.res<ShopState>().trade;
  ASSERT_TRUE(trade);
  EXPECT_EQ(trade->npc_name, "Ulrik");
  EXPECT_EQ(trade->money, 120U);
  EXPECT_EQ(trade->offers, first.offers);
  EXPECT_EQ(trade->goods.size(), 2U);
  EXPECT_EQ(trade->goods.at(Ware{11, 0}), 7U);
  EXPECT_EQ(trade->goods.at(Ware{10, 2}), 1U);

  // A new list replaces the whole trade.
  network::events::ShopReceived second;
  // Only the name is set. Empty offers and goods afterwards show that nothing of the first
  // merchant's list was merged in.
  second.npc_name = "Mira";
  world.trigger(second);
  ASSERT_TRUE(world.res<ShopState>().trade);
  EXPECT_EQ(world.res<ShopState>().trade->npc_name, "Mira");
  EXPECT_TRUE(world.res<ShopState>().trade->goods.empty());
  EXPECT_TRUE(world.res<ShopState>().trade->offers.empty());

  world.trigger(network::events::ShopClosed{});
  EXPECT_FALSE(world.res<ShopState>().trade);
}

TEST(ShopState, AClosingWithoutATradeStillCountsAsAChange) {
  engine::testing::TestApp app;
  app.app().add_plugins(ShopPlugin{});
  int runs = 0;
  // Counts the frames in which the state is marked as changed, whatever its value.
  app.app().add_systems(engine::Update, engine::SystemConfigs([&runs](engine::World&) {
                                          ++runs;
                                        }).run_if(engine::resource_changed<ShopState>()));
  app.step_frames(2);
  ASSERT_EQ(runs, 1);  // the first frame sees the state just added

  // The state holds no trade before or after this event, so its value stays equal. The handler
  // must mark it as changed all the same; comparing first and skipping the write would leave the
  // count at 1.
  app.world().trigger(network::events::ShopClosed{});
  app.step();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(app.world().res<ShopState>().trade);
}

}  // namespace
