// The open trade with a merchant: the offers (what the merchant buys and
// sells, with prices), the goods the player holds that could be sold, and his
// gold; and the lines the trade window lists for each tab. A trade is either
// wholly open, with the merchant's name, or not open at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "items/item.hpp"

namespace core::items {
struct ItemConfigs;
}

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

/// The identity of a ware: its item id and subtype (the fluid of a fluid item).
struct Ware {
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  friend constexpr bool operator==(const Ware&, const Ware&) = default;
};

/// A hash of wares that is the same in every run.
struct WareHash {
  std::size_t operator()(const Ware& w) const noexcept {
    return (std::size_t{w.item_id} << 8) | w.subtype;
  }
};

/// One open trade.
struct Trade {
  std::string npc_name;
  std::vector<ShopOffer> offers;
  /// How many pieces of each ware the player carries and could sell.
  std::unordered_map<Ware, std::uint16_t, WareHash> goods;
  std::uint64_t money = 0;
  friend bool operator==(const Trade&, const Trade&) = default;
};

/// The trade in progress; nothing while no trade is open.
struct ShopState {
  std::optional<Trade> trade;
  friend bool operator==(const ShopState&, const ShopState&) = default;
};

/// The two lists of the trade window.
enum class Tab : std::uint8_t { Buy, Sell };

/// The most pieces traded at once.
inline constexpr std::uint16_t kMaxAmount = 100;

/// One line of the trade window's list.
struct OfferRow {
  std::string label;
  std::uint16_t item_id = 0;
  std::uint8_t subtype = 0;
  /// What one piece costs on this tab.
  std::uint32_t price = 0;
  /// Hundredths of an ounce per piece.
  std::uint32_t weight = 0;
  /// The most pieces that can be traded at once, 0 to 100; 0 cannot be selected.
  std::uint16_t max = 0;
  friend bool operator==(const OfferRow&, const OfferRow&) = default;
};

/// The name of fluid subtypes 1 to 20; nothing for any other.
std::optional<std::string_view> fluid_name(std::uint8_t subtype);

/// The name a ware is listed under: its configured name (or "item {id}"),
/// with " of {fluid}" for a fluid subtype.
std::string ware_label(const core::items::ItemConfigs& configs, std::uint16_t item_id,
                       std::uint8_t subtype);

/// The lines of `tab`, in offer order, whose label contains the `typed`
/// search, trimmed, in any case; `capacity` is the player's.
std::vector<OfferRow> rows(const Trade& trade, Tab tab, std::string_view typed,
                           std::uint32_t capacity, const core::items::ItemConfigs& configs);

/// `n` in decimal with a "," between groups of three digits: 1234567 -> "1,234,567".
std::string grouped(std::uint64_t n);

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
