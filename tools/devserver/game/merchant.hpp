// The merchant who stands near the spawn: a non-player character who trades
// when the player, within three tiles, greets him with "hi" or "trade" in
// local chat. He sells flasks of fluid and arrows and buys swords and shields
// (the player carries one of each). The trade is paid in the gold coins the
// player carries: a purchase takes coins from the backpack and puts the ware
// into it, a sale takes the ware (from the backpack first, else from the
// hands) and gives coins, and the trade is sent again with the new gold and
// goods. One the player cannot pay for, carry or hold is refused with a word.
// The trade closes when the player walks out of the merchant's reach.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "tools/devserver/game/backpack.hpp"
#include "tools/devserver/game/world.hpp"
#include "tools/devserver/protocol/client_messages.hpp"
#include "tools/devserver/protocol/server_messages.hpp"

namespace devserver::game::merchant {

inline constexpr std::uint16_t kAgentId = 900;
inline constexpr protocol::Position kPosition{103, 98, world::kGroundFloor};
inline constexpr std::string_view kName = "Ulrik the Trader";

/// The merchant as the player first sees him.
protocol::server::SpawnAgent spawn();

/// Whether a player on `p` is within the merchant's reach (three tiles).
bool within_reach(protocol::Position p);

/// Whether `text`, said on `speaker`'s tile, asks the merchant for a trade.
bool asks_for_trade(std::string_view text, protocol::Position speaker);

/// The trade the merchant opens for what the backpack holds.
protocol::server::Shop shop(const backpack::Backpack& pack);

/// Makes a purchase the merchant offers, telling the client what moved; the
/// refusal's words otherwise.
std::expected<void, std::string_view> buy(backpack::Backpack& pack,
                                          const protocol::client::ShopBuy& request, Output& out);
/// Makes a sale the merchant takes, likewise.
std::expected<void, std::string_view> sell(backpack::Backpack& pack,
                                           const protocol::client::ShopSell& request, Output& out);

}  // namespace devserver::game::merchant
