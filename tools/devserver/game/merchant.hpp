// The merchant who stands near the spawn: a non-player character who trades
// when the player, within three tiles, greets him with "hi" or "trade" in
// local chat. He sells flasks of fluid and arrows and buys swords and shields
// (the player carries one of each); the player's gold is in his backpack.
#pragma once

#include <cstdint>
#include <string_view>

#include "tools/devserver/game/world.hpp"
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

/// The trade the merchant opens.
protocol::server::Shop shop();

}  // namespace devserver::game::merchant
