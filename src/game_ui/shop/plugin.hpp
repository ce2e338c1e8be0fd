// The merchant window's plugin and state. The default state means that no
// trade is open; the trade window itself is not built yet.
#pragma once

#include <vector>

#include <engine/app/app.hpp>
#include <engine/app/plugin.hpp>

#include "game_ui/shop/state.hpp"

namespace game_ui::shop {

/// The open trade, if any: the merchant's offers and what the player holds to sell.
struct ShopState {
  bool open = false;
  std::vector<state::ShopOffer> offers;
  std::vector<state::ShopGoods> goods;
  friend bool operator==(const ShopState&, const ShopState&) = default;
};

class ShopPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override { app.init_resource<ShopState>(); }
};

}  // namespace game_ui::shop
