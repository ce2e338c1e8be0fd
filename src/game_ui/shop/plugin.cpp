#include "game_ui/shop/plugin.hpp"

namespace game_ui::shop {

void on_shop_received(engine::World& world, engine::On<network::events::ShopReceived>& event) {
  state::Trade trade{.npc_name = event->npc_name, .offers = event->offers, .goods = {}, .money = event->money};
  // Of two entries for one ware the later count wins.
  for (const auto& g : event->goods) trade.goods[state::Ware{g.item_id, g.subtype}] = g.count;
  world.res_mut<ShopState>().edit().trade = std::move(trade);
}

void on_shop_closed(engine::World& world, engine::On<network::events::ShopClosed>&) {
  world.res_mut<ShopState>().edit().trade.reset();
}

void ShopPlugin::build(engine::App& app) {
  app.world().insert_resource_if_absent(ShopState{});
  app.add_observer<network::events::ShopReceived>(on_shop_received);
  app.add_observer<network::events::ShopClosed>(on_shop_closed);
}

}  // namespace game_ui::shop
