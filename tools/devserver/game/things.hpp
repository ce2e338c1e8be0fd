// What the game server knows of the demo's things beyond their ids: the
// words a look names them with ("a flask of water", "25 gold coins", "a
// wolf") and how much a piece weighs, which the capacity, the merchant's
// offers and his checks all read, so the numbers agree wherever they show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/devserver/protocol/types.hpp"

namespace devserver::game::things {

/// The weight of one piece in hundredths of an ounce; 0 for what cannot be carried.
std::uint32_t weight(std::uint16_t item);

/// The weight of an entry: a pile weighs its count of pieces.
std::uint32_t weight(const protocol::ItemEntry& entry);

/// The item as a look names it: "a flask of water", "an empty flask", "25
/// gold coins", "grass", "a wooden chest"; "something" for an unknown id.
std::string name(const protocol::ItemEntry& entry);

/// A creature as a look names it: creatures by their kind with an article
/// ("a wolf", "a pack leader"), characters by their own name.
std::string creature_name(std::string_view name, protocol::AgentKind kind);

/// "You see {what}."
std::string you_see(std::string_view what);

}  // namespace devserver::game::things
