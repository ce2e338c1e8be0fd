/*
 * Runs a merchant from one fixed price list. The same offers fill the shop window and decide each
 * buy and sell, so what is shown and what is charged cannot differ. Both trades look up the offer,
 * check what the player carries and then swap goods and gold through the backpack's exchange,
 * returning either success or the line he says in refusal.
 */
#include "tools/devserver/game/merchant.hpp"

#include <algorithm>
#include <cstdlib>

#include "tools/devserver/game/things.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game::merchant {

namespace {

namespace ids = make_assets::catalog;

const backpack::Ware kGold{ids::items::gold_coin, 0};

// What he sells (buy) and buys (sell), each ware at its weight.
const std::vector<protocol::ShopOffer>& offers() {
  // Built once on first use and never changed afterwards, so the pointers offer_of hands out stay
  // valid. A price of 0 marks the side of the trade he does not take part in.
  static const std::vector<protocol::ShopOffer> list = [] {
    struct Price {
      std::uint16_t item;
      std::uint8_t subtype;
      std::uint32_t buy;
      std::uint32_t sell;
    };
    const Price prices[] = {
        {ids::items::flask, ids::fluids::blue, 5, 0},     // water: sold only
        {ids::items::flask, ids::fluids::purple, 60, 0},  // mana fluid: sold only
        {ids::items::arrow, 0, 3, 1},                     // bought and sold
        {ids::items::sword, 0, 400, 120},                 // bought and sold
        {ids::items::shield, 0, 0, 90},                   // bought only
    };
    std::vector<protocol::ShopOffer> out;
    for (const Price& p : prices)
      out.push_back({p.item, p.subtype, things::weight(p.item), p.buy, p.sell});
    return out;
  }();
  return list;
}

// The subtype must match too: a flask of blue costs 5 and one of purple 60, while any other flask
// finds no offer and gives null.
const protocol::ShopOffer* offer_of(std::uint16_t item_id, std::uint8_t subtype) {
  for (const auto& o : offers())
    if (o.item_id == item_id && o.subtype == subtype) return &o;
  return nullptr;
}

}  // namespace

protocol::server::SpawnAgent spawn() {
  protocol::server::SpawnAgent s;
  s.agent_id = kAgentId;
  s.outfit = {ids::outfits::merchant, 0, 0, 0, 0};
  s.position = kPosition;
  s.facing = protocol::Facing::West;
  s.name = std::string(kName);
  s.health = 100;
  s.speed = 0;
  s.kind = protocol::AgentKind::Npc;
  return s;
}

// A square of 7 by 7 tiles centred on him, on his floor only; diagonals count like straight steps.
bool within_reach(protocol::Position p) {
  return p.z == kPosition.z && std::abs(int{p.x} - int{kPosition.x}) <= 3 &&
         std::abs(int{p.y} - int{kPosition.y}) <= 3;
}

// The whole text must be the word, in any case: "Hi" opens the trade, "hi there" does not.
bool asks_for_trade(std::string_view text, protocol::Position speaker) {
  std::string word(text);
  // The unsigned char parameter matters, because tolower is undefined for negative values other
  // than EOF.
  std::ranges::transform(word, word.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return within_reach(speaker) && (word == "hi" || word == "trade");
}

protocol::server::Shop shop(const backpack::Backpack& pack) {
  protocol::server::Shop s;
  s.npc_name = std::string(kName);
  s.money = pack.carried(kGold);
  s.offers = offers();
  for (const auto& o : offers()) {
    if (o.sell == 0) continue;
    // Only wares he buys and the player holds are listed. The count is capped at 65535 so that it
    // fits the 16-bit field instead of wrapping.
    const std::uint32_t held = pack.carried({o.item_id, o.subtype});
    if (held > 0)
      s.goods.push_back(
          {o.item_id, o.subtype, static_cast<std::uint16_t>(std::min(held, 0xFFFFU))});
  }
  return s;
}

// The refusals are string literals, so the returned view outlives the call.
std::expected<void, std::string_view> buy(backpack::Backpack& pack,
                                          const protocol::client::ShopBuy& request, Output& out) {
  const auto* offer = offer_of(request.item_id, request.subtype);
  if (!offer || offer->buy == 0 || request.amount == 0)
    return std::unexpected("I do not sell that.");
  // Twenty arrows at 3 cost 60 gold.
  const std::uint32_t cost = offer->buy * std::uint32_t{request.amount};
  if (pack.carried(kGold) < cost) return std::unexpected("You do not have enough gold.");
  // Widened to 64 bits before multiplying, so the product is not cut to 32. The coins about to be
  // paid are not credited against the weight.
  if (std::uint64_t{offer->weight} * request.amount > pack.capacity())
    return std::unexpected("You cannot carry that much.");
  if (!pack.exchange(kGold, cost, {request.item_id, request.subtype}, request.amount, out))
    return std::unexpected("You have no room for it.");
  return {};
}

// The mirror of buy, with the ware going out and gold coming in, but without a weight check. Two
// swords at 120 bring 240 gold.
std::expected<void, std::string_view> sell(backpack::Backpack& pack,
                                           const protocol::client::ShopSell& request, Output& out) {
  const auto* offer = offer_of(request.item_id, request.subtype);
  if (!offer || offer->sell == 0 || request.amount == 0)
    return std::unexpected("I do not buy that.");
  // Tested before the exchange so that a shortage gets its own answer; a failed exchange is
  // reported as lack of room.
  if (pack.carried({request.item_id, request.subtype}) < request.amount)
    return std::unexpected("You do not have that many.");
  const std::uint32_t paid = offer->sell * std::uint32_t{request.amount};
  if (!pack.exchange({request.item_id, request.subtype}, request.amount, kGold, paid, out))
    return std::unexpected("You have no room for the gold.");
  return {};
}

}  // namespace devserver::game::merchant
