/*
 * Plays through trades in the shop window as the player does, with the merchant's messages given
 * as events. `TradeApp` supplies a screen size, items and capacity, and records the messages sent
 * to the server. A test calls `receive` first, which builds or refreshes the window, then clicks
 * lines, tabs and buttons and reads the window, its readouts and the recorded messages. The first
 * three tests cover the pure helpers for position, amount and price text.
 */
#include "game_ui/shop/window.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/slider.hpp>
#include <engine/ui/text_input.hpp>

#include "network/events.hpp"
#include "network/systems.hpp"
#include "player/components.hpp"
#include "src/game_ui/toolkit_app.hpp"

namespace {

using game_ui::shop::state::ShopGoods;
using game_ui::shop::state::ShopOffer;
using game_ui::shop::state::ShopState;
using namespace game_ui::shop::window;
using engine::ui::Slider;
using engine::ui::UiText;
using items::item::ItemId;
using network::systems::SendMessage;
using toolkit_tests::Entity;
namespace client = network::messages::client;

TEST(TradeWindow, IsCentredInTheWindow) {
  // The window is 190 wide, so (1280 - 190) / 2 gives 545. A screen of 150 would give -20, which
  // is held at 0 so that the left edge stays visible.
  EXPECT_EQ(centred_x(1280), 545);
  EXPECT_EQ(centred_x(150), 0);
}

TEST(TradeWindow, TheAmountSentIsRoundedAndKeptInItsRange) {
  struct Case {
    float value;
    float end;
    int sent;
  };
  // Halves round up, so 2.5 gives 3. The result stays between 1 and `end`, but 255 is the ceiling
  // even when `end` is 300, and the floor of 1 wins over an `end` of 0. NaN gives `end`.
  const Case cases[] = {
      {3.6f, 9, 4},
      {2.5f, 9, 3},
      {0, 9, 1},
      {12, 9, 9},
      {300, 300, 255},
      {1, 0, 1},
      {std::numeric_limits<float>::quiet_NaN(), 9, 9},
  };
  for (const auto& c : cases)
    EXPECT_EQ(amount_to_send(c.value, c.end), c.sent) << c.value << " of " << c.end;
}

TEST(TradeWindow, PriceLinesGroupThePriceAndWriteTheWeightInOunces) {
  // Weights count hundredths of an ounce: 350 is written 3.50, and 5 needs a leading zero after
  // the point to become 0.05.
  EXPECT_EQ(price_line(1200, 350), "Price 1,200, 3.50 oz");
  EXPECT_EQ(price_line(5, 5), "Price 5, 0.05 oz");
}

/// The game's UI in the game with a 1280-pixel window, item configurations
/// (a sword, a shield and a flask), no item pictures, and the player's capacity.
struct TradeApp {
  toolkit_tests::ToolkitApp app;
  // Shared with the recorder set up in the constructor, so it keeps growing as messages are sent.
  // Tests check its size to show that nothing extra went out.
  std::shared_ptr<std::vector<SendMessage>> sent;

  TradeApp() {
    engine::PrimaryWindow window;
    // The width fixes the left edge of 545 that the opening test expects.
    window.physical_width = 1280;
    window.physical_height = 720;
    app.t.insert_resource(window);
    core::items::ItemConfigs configs;
    // The flag marks a liquid container. With it the flask's label names its fluid, which the
    // search test depends on.
    const auto add = [&](std::uint16_t id, std::string name, bool fluid) {
      auto c = std::make_shared<items::item::ItemConfig>();
      c->id = ItemId{id};
      c->name = std::move(name);
      if (fluid) c->flags.push_back(items::item::ItemFlag::LiquidContainer);
      configs.configs[ItemId{id}] = c;
    };
    add(175, "sword", false);
    add(174, "shield", false);
    add(150, "flask", true);
    app.t.insert_resource(std::move(configs));
    // The resource is present but has no sprites or sheets, so the window has to cope with items
    // that have no picture.
    app.t.insert_resource(
        core::sprite::Appearances(core::sprite::SpriteConfigs{}, core::sprite::SheetMap{},
                                  app.world().res<engine::assets::AssetServer>()));
    // The offers in these tests weigh nothing, so capacity never lowers an amount here; money and
    // carried goods do.
    app.t.insert_resource(player::components::PlayerInventory{.items = {}, .capacity = 10000});
    sent = app.record<SendMessage>();
  }
  engine::World& world() { return app.world(); }

  // The event changes the trade, and the frame that follows lets the window catch up. Goods
  // default to none, which is enough for the buying tests.
  void receive(std::string name, std::uint64_t money, std::vector<ShopOffer> offers,
               std::vector<ShopGoods> goods = {}) {
    network::events::ShopReceived shop;
    shop.npc_name = std::move(name);
    shop.money = money;
    shop.offers = std::move(offers);
    shop.goods = std::move(goods);
    world().trigger(shop);
    app.t.step();
  }
  std::vector<Entity> windows() { return all<ShopWindow>(); }
  // Throws when no window is open. The component is looked up anew on each call, since a new
  // merchant brings a new window entity.
  const ShopWindow& window() { return *world().get<ShopWindow>(windows().at(0)); }
  template <class C>
  std::vector<Entity> all() {
    std::vector<Entity> out;
    for (auto [e, c] : world().query<Entity, const C>()) out.push_back(e);
    return out;
  }
  // Compares the id and ignores the subtype, so a test must not offer one item in two subtypes.
  Entity line(std::uint16_t id) {
    for (auto [e, l] : world().query<Entity, const OfferLine>())
      if (l.ware.item_id == id) return e;
    return Entity::null();
  }
  // Drops the availability flag: lines that cannot be traded are still listed.
  std::vector<std::uint16_t> listed() {
    std::vector<std::uint16_t> out;
    for (const auto& [ware, available] : window().shown) out.push_back(ware.item_id);
    return out;
  }
  Entity tab(Tab t) {
    for (auto [e, b] : world().query<Entity, const TabButton>())
      if (b.tab == t) return e;
    return Entity::null();
  }
  // A missing readout gives "?", so it cannot be mistaken for one that is present but empty.
  std::string readout(Readout::Kind kind) {
    for (auto [r, text] : world().query<const Readout, const UiText>())
      if (r.kind == kind) return text.text;
    return "?";
  }
  const Slider& slider() { return *world().get<Slider>(all<ShopSlider>().at(0)); }
  /// Clicks `e`, then runs one more frame.
  void click_then_step(Entity e, engine::MouseButton b = engine::MouseButton::Left) {
    app.click(e, b);
    app.t.step();
  }
  // The button is found through its label: the parent of the text "Ok". Null if there is no such
  // text.
  Entity ok_button() {
    for (auto [e, text] : world().query<Entity, const UiText>())
      if (text.text == "Ok") return world().get<engine::ChildOf>(e)->parent;
    return Entity::null();
  }
};

ShopOffer offer(std::uint16_t id, std::uint8_t subtype, std::uint32_t weight, std::uint32_t buy,
                std::uint32_t sell) {
  return ShopOffer{
      .item_id = ItemId{id}, .subtype = subtype, .weight = weight, .buy = buy, .sell = sell};
}

TEST(TradeWindow, OpensForAMerchantIsKeptForHimReplacedForAnotherAndClosedWithTheTrade) {
  TradeApp t;
  t.receive("Ulrik", 10, {offer(175, 0, 0, 10, 0)});
  ASSERT_EQ(t.windows().size(), 1U);
  // Remembered so that a window that was kept can be told from one that was rebuilt.
  const Entity first = t.windows()[0];
  EXPECT_EQ(t.app.world().get<engine::ui::Node>(first)->style.left, engine::ui::px(545));
  // Leaves the default tab, so that a kept window shows by staying on Sell and a new one by
  // starting on Buy.
  t.app.click(t.tab(Tab::Sell));
  t.app.t.step();
  ASSERT_EQ(t.window().tab, Tab::Sell);

  t.receive("Ulrik", 20, {offer(175, 0, 0, 10, 5)});
  ASSERT_EQ(t.windows(), std::vector<Entity>{first});
  EXPECT_EQ(t.window().tab, Tab::Sell);

  // Names are compared with their case, so "ulrik" counts as another merchant and gets a new
  // window.
  for (const char* other : {"ulrik", "Mira"}) {
    t.receive(other, 20, {offer(175, 0, 0, 10, 5)});
    ASSERT_EQ(t.windows().size(), 1U) << other;
    EXPECT_NE(t.windows()[0], first) << other;
    EXPECT_EQ(t.window().npc_name, other);
    EXPECT_EQ(t.window().tab, Tab::Buy);
    EXPECT_FALSE(t.window().selected);
  }

  t.world().trigger(network::events::ShopClosed{});
  t.app.t.step();
  EXPECT_TRUE(t.windows().empty());
  // The server ended this trade, so no closing message may go back to it.
  EXPECT_TRUE(t.sent->empty());
}

TEST(TradeWindow, ClosingItEndsTheTradeAndSendsOneClosing) {
  TradeApp t;
  t.receive("Ulrik", 10, {offer(175, 0, 0, 10, 0)});
  // Closing from the player's side has to do three things: remove the window, clear the trade and
  // tell the server.
  t.world().trigger(game_ui::floating::FloatingDialogClosed{t.windows().at(0)});
  t.app.t.step();
  EXPECT_TRUE(t.windows().empty());
  EXPECT_FALSE(t.world().res<ShopState>().trade);
  // The server's own closing arrives after the trade has ended. It must not cause a second
  // `CloseShop`.
  t.world().trigger(network::events::ShopClosed{});
  t.app.t.step();
  ASSERT_EQ(t.sent->size(), 1U);
  EXPECT_TRUE(std::holds_alternative<client::CloseShop>(t.sent->at(0).message));
}

TEST(TradeWindow, BuyingSetsTheAmountAndSendsIt) {
  TradeApp t;
  // With 95 gold the sword at 10 can be bought 9 times and the shield at 1000 not at all.
  t.receive("Ulrik", 95, {offer(175, 0, 0, 10, 0), offer(174, 0, 0, 1000, 0)});
  EXPECT_EQ(t.readout(Readout::Kind::Gold), "95");
  EXPECT_EQ(t.readout(Readout::Kind::Amount), "");

  // A line the player cannot afford is listed but cannot be selected.
  t.click_then_step(t.line(174));
  EXPECT_FALSE(t.window().selected);
  // Only the primary button selects.
  t.click_then_step(t.line(175), engine::MouseButton::Right);
  EXPECT_FALSE(t.window().selected);
  t.click_then_step(t.line(175));
  ASSERT_TRUE(t.window().selected);
  // The maximum is 95 / 10 without the remainder. Buying starts at 1, unlike selling, which starts
  // at the maximum.
  EXPECT_EQ(t.slider().max, 9);
  EXPECT_EQ(t.slider().value, 1);
  EXPECT_EQ(t.readout(Readout::Kind::Amount), "1");
  EXPECT_EQ(t.readout(Readout::Kind::Price), "10");
  // The blue part of the line's background marks the selection.
  EXPECT_EQ(t.world().get<engine::ui::BackgroundColor>(t.line(175))->color.b, 0.45f);

  const Entity slider = t.all<ShopSlider>().at(0);
  // The slider reports fractions. The readout, the price (4 × 10) and the message must agree on
  // the rounded 4.
  t.world().trigger_on(slider, engine::ui::SliderValueChange{slider, 3.6f});
  t.app.t.step();
  EXPECT_EQ(t.readout(Readout::Kind::Amount), "4");
  EXPECT_EQ(t.readout(Readout::Kind::Price), "40");
  t.click_then_step(t.ok_button());
  ASSERT_EQ(t.sent->size(), 1U);
  EXPECT_EQ(std::get<client::ShopBuy>(t.sent->at(0).message), (client::ShopBuy{ItemId{175}, 0, 4}));
}

TEST(TradeWindow,
     SellingOffersEverythingCarriedUpToAHundredAndASaleThatEmptiesItDropsTheSelection) {
  TradeApp t;
  // No money is needed to sell. Of the 150 swords carried at most 100 go in one sale.
  t.receive("Ulrik", 0, {offer(175, 0, 0, 0, 7), offer(150, 2, 0, 0, 3)},
            {ShopGoods{175, 0, 150}, ShopGoods{150, 2, 2}});
  t.click_then_step(t.tab(Tab::Sell));
  t.click_then_step(t.line(175));
  EXPECT_EQ(t.slider().max, 100);
  // Selling starts with the largest amount, so the price is 100 × 7 at once and Ok sends 100
  // without touching the slider.
  EXPECT_EQ(t.slider().value, 100);
  EXPECT_EQ(t.readout(Readout::Kind::Price), "700");
  t.click_then_step(t.ok_button());
  ASSERT_EQ(t.sent->size(), 1U);
  EXPECT_EQ(std::get<client::ShopSell>(t.sent->at(0).message),
            (client::ShopSell{ItemId{175}, 0, 100}));

  // The new list no longer has the sword among the goods. The merchant still offers to buy it, so
  // the selection has to be dropped because nothing is left to sell.
  t.receive("Ulrik", 700, {offer(175, 0, 0, 0, 7), offer(150, 2, 0, 0, 3)}, {ShopGoods{150, 2, 2}});
  EXPECT_FALSE(t.window().selected);
  EXPECT_EQ(t.readout(Readout::Kind::Amount), "");
  EXPECT_EQ(t.readout(Readout::Kind::Price), "");
  EXPECT_EQ(t.readout(Readout::Kind::Gold), "700");
  // An empty icon slot may have no `Children` component or an empty one; both count.
  EXPECT_TRUE(t.world().get<engine::Children>(t.all<SelectedIcon>().at(0)) == nullptr ||
              t.world().get<engine::Children>(t.all<SelectedIcon>().at(0))->empty());
  // The sword stays in the list as unavailable, while the flask, of which two are left, is still
  // available.
  EXPECT_EQ(t.window().shown,
            (std::vector<std::pair<Ware, bool>>{{{175, 0}, false}, {{150, 2}, true}}));
}

TEST(TradeWindow, TheSearchFiltersTheListAndTheClearButtonBringsItBack) {
  TradeApp t;
  t.receive("Ulrik", 100, {offer(175, 0, 0, 1, 0), offer(174, 0, 0, 1, 0), offer(150, 1, 0, 1, 0)});
  EXPECT_EQ(t.listed(), (std::vector<std::uint16_t>{175, 174, 150}));
  const Entity field = t.all<ShopSearch>().at(0);
  // Writes the field's text directly in place of key presses. Outer spaces and capitals do not
  // matter.
  t.world().get_mut<engine::ui::TextInputValue>(field).edit().text = "  SWORD ";
  t.app.t.step();
  EXPECT_EQ(t.listed(), (std::vector<std::uint16_t>{175}));
  // Only the label of the flask with subtype 1 contains this text; its configured name is just
  // "flask".
  t.world().get_mut<engine::ui::TextInputValue>(field).edit().text = "of water";
  t.app.t.step();
  EXPECT_EQ(t.listed(), (std::vector<std::uint16_t>{150}));

  // The clear button has no marker of its own, so it is found by its place and look: a child of
  // the field's grandparent with a border colour and no background colour. Changing the nesting or
  // styling of the search row breaks this lookup.
  Entity clear = Entity::null();
  for (auto [e, parent] : t.world().query<Entity, const engine::ChildOf>())
    if (parent.parent ==
            t.world().get<engine::ChildOf>(t.world().get<engine::ChildOf>(field)->parent)->parent &&
        t.world().get<engine::ui::BorderColor>(e) && !t.world().get<engine::ui::BackgroundColor>(e))
      clear = e;
  ASSERT_NE(clear, Entity::null());
  t.click_then_step(clear);
  // One more frame, so that the list can follow the emptied field before both are checked.
  t.app.t.step();
  EXPECT_EQ(t.world().get<engine::ui::TextInputValue>(field)->text, "");
  EXPECT_EQ(t.listed(), (std::vector<std::uint16_t>{175, 174, 150}));
}

}  // namespace
