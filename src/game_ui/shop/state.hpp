// What a merchant's trade list carries: the offers (what the merchant buys and
// sells, with prices) and the goods the player holds that could be sold. Plain
// values as the server sends them; the open trade is kept elsewhere.
#pragma once

#include <cstdint>

#include <fmt/format.h>

#include "items/item.hpp"

namespace game_ui::shop::state {

/// One ware of the merchant.
struct ShopOffer {
  items::item::ItemId item_id;
  std::uint8_t subtype = 0;
  std::uint32_t weight = 0;
  /// Price when the player buys; 0 when the merchant does not sell it.
  std::uint32_t buy = 0;
  /// Price when the player sells; 0 when the merchant does not buy it.
  std::uint32_t sell = 0;
  friend constexpr bool operator==(const ShopOffer&, const ShopOffer&) = default;
};

/// How many pieces of one ware (item id and subtype) the player holds to sell.
struct ShopGoods {
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  std::uint16_t count = 0;
  friend constexpr bool operator==(const ShopGoods&, const ShopGoods&) = default;
};

}  // namespace game_ui::shop::state

/// Debug form: "ShopOffer { item_id: ItemId(5), subtype: 0, weight: 10, buy: 3, sell: 1 }".
template <>
struct fmt::formatter<game_ui::shop::state::ShopOffer> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::shop::state::ShopOffer& o, Ctx& ctx) const {
    return fmt::format_to(ctx.out(),
                          "ShopOffer {{ item_id: {}, subtype: {}, weight: {}, buy: {}, sell: {} }}",
                          o.item_id, o.subtype, o.weight, o.buy, o.sell);
  }
};

/// Debug form: the triple "(item id, subtype, count)", e.g. "(5, 0, 12)".
template <>
struct fmt::formatter<game_ui::shop::state::ShopGoods> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::shop::state::ShopGoods& g, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "({}, {}, {})", g.item_id, g.subtype, g.count);
  }
};
