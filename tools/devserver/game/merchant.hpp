// The merchant who stands near the spawn: a non-player character who trades
// when the player, within three tiles, greets him with "hi" or "trade" in
// local chat. He sells flasks of fluid and arrows and buys swords and shields
// (the player carries one of each); the player's gold is in his backpack.
// Each purchase or sale the player can pay for or carries is made, and the
// trade is sent again with the new gold and goods.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/devserver/game/world.hpp"
#include "tools/devserver/protocol/client_messages.hpp"
#include "tools/devserver/protocol/server_messages.hpp"

namespace devserver::game::merchant {

inline constexpr std::uint16_t kAgentId = 900;
inline constexpr protocol::Position kPosition{103, 98, world::kGroundFloor};
inline constexpr std::string_view kName = "Ulrik the Trader";
/// The gold the player has to spend.
inline constexpr std::uint64_t kPlayerGold = 1250;

/// The merchant as the player first sees him.
protocol::server::SpawnAgent spawn();

/// Whether `text`, said on `speaker`'s tile, asks the merchant for a trade.
bool asks_for_trade(std::string_view text, protocol::Position speaker);

/// The player's side of the trade: his gold and what he could sell.
struct Purse {
  std::uint64_t gold = kPlayerGold;
  std::vector<protocol::ShopGoods> goods = starting_goods();
  static std::vector<protocol::ShopGoods> starting_goods();
};

/// The trade the merchant opens for `purse`.
protocol::server::Shop shop(const Purse& purse);

/// Makes a purchase the merchant offers and the purse pays for; false otherwise.
bool buy(Purse& purse, const protocol::client::ShopBuy& request);
/// Makes a sale the merchant takes of goods the purse holds; false otherwise.
bool sell(Purse& purse, const protocol::client::ShopSell& request);

}  // namespace devserver::game::merchant
