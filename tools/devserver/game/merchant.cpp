#include "tools/devserver/game/merchant.hpp"

#include <algorithm>
#include <cstdlib>

#include "tools/make_assets/catalog.hpp"

namespace devserver::game::merchant {

namespace {

namespace ids = make_assets::catalog;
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

bool asks_for_trade(std::string_view text, protocol::Position speaker) {
  const bool near = speaker.z == kPosition.z && std::abs(int{speaker.x} - int{kPosition.x}) <= 3 &&
                    std::abs(int{speaker.y} - int{kPosition.y}) <= 3;
  std::string word(text);
  std::ranges::transform(word, word.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return near && (word == "hi" || word == "trade");
}

namespace {

const std::vector<protocol::ShopOffer>& offers() {
  static const std::vector<protocol::ShopOffer> list{
      {ids::items::flask, 1, 180, 5, 0},       // water: sold only
      {ids::items::flask, 2, 180, 60, 0},      // mana fluid: sold only
      {ids::items::arrow, 0, 70, 3, 1},        // bought and sold
      {ids::items::sword, 0, 3500, 400, 120},  // bought and sold
      {ids::items::shield, 0, 5400, 0, 90},    // bought only
  };
  return list;
}

const protocol::ShopOffer* offer_of(std::uint16_t item_id, std::uint8_t subtype) {
  for (const auto& o : offers())
    if (o.item_id == item_id && o.subtype == subtype) return &o;
  return nullptr;
}

protocol::ShopGoods* goods_of(Purse& purse, std::uint16_t item_id, std::uint8_t subtype) {
  for (auto& g : purse.goods)
    if (g.item_id == item_id && g.subtype == subtype) return &g;
  return nullptr;
}

}  // namespace

std::vector<protocol::ShopGoods> Purse::starting_goods() {
  return {{ids::items::sword, 0, 1}, {ids::items::shield, 0, 1}};
}

protocol::server::Shop shop(const Purse& purse) {
  protocol::server::Shop s;
  s.npc_name = std::string(kName);
  s.money = purse.gold;
  s.offers = offers();
  s.goods = purse.goods;
  return s;
}

bool buy(Purse& purse, const protocol::client::ShopBuy& request) {
  const auto* offer = offer_of(request.item_id, request.subtype);
  const std::uint64_t cost = offer ? std::uint64_t{offer->buy} * request.amount : 0;
  if (!offer || offer->buy == 0 || request.amount == 0 || cost > purse.gold) return false;
  purse.gold -= cost;
  if (offer->sell == 0) return true;  // he does not buy it back, so it is not counted
  auto* held = goods_of(purse, request.item_id, request.subtype);
  if (!held)
    held = &purse.goods.emplace_back(protocol::ShopGoods{request.item_id, request.subtype, 0});
  held->count =
      static_cast<std::uint16_t>(std::min<unsigned>(held->count + request.amount, 0xFFFF));
  return true;
}

bool sell(Purse& purse, const protocol::client::ShopSell& request) {
  const auto* offer = offer_of(request.item_id, request.subtype);
  auto* held = goods_of(purse, request.item_id, request.subtype);
  if (!offer || offer->sell == 0 || !held || request.amount == 0 || held->count < request.amount)
    return false;
  held->count = static_cast<std::uint16_t>(held->count - request.amount);
  purse.gold += std::uint64_t{offer->sell} * request.amount;
  return true;
}

}  // namespace devserver::game::merchant
