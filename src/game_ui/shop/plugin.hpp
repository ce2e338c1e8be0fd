// The shop's plugin: the open trade from the merchant's messages, kept in
// `ShopState` in every state (replaced as a whole by each new list, cleared
// when the merchant ends it), and the trade window that follows it in the game.
#pragma once

#include <engine/app/app.hpp>
#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>

#include "game_ui/shop/state.hpp"
#include "network/events.hpp"

namespace game_ui::shop {

using state::ShopState;

/// Observer: a merchant opened (or re-sent) a trade; it replaces any other.
void on_shop_received(engine::World& world, engine::On<network::events::ShopReceived>& event);
/// Observer: the merchant ended the trade (also when none was open).
void on_shop_closed(engine::World& world, engine::On<network::events::ShopClosed>& event);

class ShopPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::shop
