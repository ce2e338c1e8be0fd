/*
 * Turns the merchant's messages into ShopState and schedules the window systems that follow it.
 * The observers only replace or clear the trade; opening, closing and filling the window is left
 * to the chained systems. Opening or closing is considered only when ShopState changed, while the
 * search, refresh and slider steps run on every in-game update.
 */
#include "game_ui/shop/plugin.hpp"

#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>

#include "core/game_state.hpp"
#include "game_ui/shop/window.hpp"

namespace game_ui::shop {

void on_shop_received(engine::World& world, engine::On<network::events::ShopReceived>& event) {
  // Goods start empty and are filled from the message below, so no count survives from an earlier
  // trade.
  state::Trade trade{
      .npc_name = event->npc_name, .offers = event->offers, .goods = {}, .money = event->money};
  // Of two entries for one ware the later count wins.
  for (const auto& g : event->goods) trade.goods[state::Ware{g.item_id, g.subtype}] = g.count;
  // The trade is assembled completely before the resource is edited, so the state goes from one
  // whole trade to the next.
  world.res_mut<ShopState>().edit().trade = std::move(trade);
}

void on_shop_closed(engine::World& world, engine::On<network::events::ShopClosed>&) {
  world.res_mut<ShopState>().edit().trade.reset();
}

void ShopPlugin::build(engine::App& app) {
  app.world().insert_resource_if_absent(ShopState{});
  app.add_observer<network::events::ShopReceived>(on_shop_received);
  app.add_observer<network::events::ShopClosed>(on_shop_closed);
  app.add_observer<floating::FloatingDialogClosed>(window::on_close_clicked);
  // One after another, so a window spawned this frame is filled this frame.
  app.add_systems(engine::Update,
                  engine::chain(engine::system<&window::open_or_close_window>().run_if(
                                    engine::resource_changed<ShopState>()),
                                engine::system<&window::read_search>(),
                                engine::system<&window::refresh_window>(),
                                engine::system<&window::sync_shop_slider>())
                      .run_if(engine::in_state(core::GameState::InGame)));
}

}  // namespace game_ui::shop
