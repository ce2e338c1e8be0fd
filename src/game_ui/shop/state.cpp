/*
 * Computes what the trade window lists from a Trade, without touching the world. For the chosen
 * tab, rows filters the offers by price and search text, labels them through ware_label and works
 * out how many of each can be traded. Nothing is cached, so a change of money, goods, capacity or
 * search text needs a new call.
 */
#include "game_ui/shop/state.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/items.hpp"

namespace game_ui::shop::state {

namespace {

// The position carries the meaning: subtype 1 is the first name and 20 the last, so entries cannot
// be reordered or removed.
constexpr std::array<std::string_view, 20> kFluids{
    "water",        "manafluid", "beer", "oil",       "blood",      "slime",     "mud",
    "lemonade",     "milk",      "wine", "lifefluid", "urine",      "rum",       "fruit juice",
    "coconut milk", "tea",       "mead", "ink",       "candyfluid", "chocolate",
};

std::string lowercased(std::string_view text) {
  std::string out(text);
  // The unsigned char parameter matters, since std::tolower is undefined for negative char values.
  std::ranges::transform(out, out.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

std::string_view trimmed(std::string_view text) {
  const auto is_space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string_view> fluid_name(std::uint8_t subtype) {
  // Subtype 0 and anything above 20 have no fluid name, which also keeps the index below in range.
  if (subtype < 1 || subtype > kFluids.size()) return std::nullopt;
  return kFluids[subtype - 1];
}

std::string ware_label(const core::items::ItemConfigs& configs, std::uint16_t item_id,
                       std::uint8_t subtype) {
  const auto config = configs.get(items::item::ItemId{item_id});
  // An item without a configuration or name still gets a label, such as "item 123".
  std::string base = config && config->name ? *config->name : fmt::format("item {}", item_id);
  if (const auto fluid = fluid_name(subtype)) return fmt::format("{} of {}", base, *fluid);
  return base;
}

std::vector<OfferRow> rows(const Trade& trade, Tab tab, std::string_view typed,
                           std::uint32_t capacity, const core::items::ItemConfigs& configs) {
  const std::string search = lowercased(trimmed(typed));
  std::vector<OfferRow> out;
  for (const auto& offer : trade.offers) {
    const std::uint32_t price = tab == Tab::Buy ? offer.buy : offer.sell;
    // A zero price means the ware is not traded in this direction, so it gets no row on this tab.
    if (price == 0) continue;
    auto label = ware_label(configs, offer.item_id.value, offer.subtype);
    if (!search.empty() && lowercased(label).find(search) == std::string::npos) continue;

    std::uint64_t max = 0;
    if (tab == Tab::Buy) {
      // Money 100 at price 30 allows 3; capacity 50 at weight 20 lowers that to 2. A weight of 0
      // sets no capacity limit.
      max = trade.money / std::max<std::uint64_t>(offer.buy, 1);
      if (offer.weight != 0) max = std::min<std::uint64_t>(max, capacity / offer.weight);
    } else {
      const auto held = trade.goods.find(Ware{offer.item_id.value, offer.subtype});
      max = held == trade.goods.end() ? 0 : held->second;
    }
    // A row is kept even when its maximum is 0. The cap at kMaxAmount is applied in 64 bits,
    // before the value is narrowed.
    out.push_back(OfferRow{
        .label = std::move(label),
        .item_id = offer.item_id.value,
        .subtype = offer.subtype,
        .price = price,
        .weight = offer.weight,
        .max = static_cast<std::uint16_t>(std::min<std::uint64_t>(max, kMaxAmount)),
    });
  }
  return out;
}

std::string grouped(std::uint64_t n) {
  const auto digits = fmt::format("{}", n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes wherever a multiple of three digits remains: 1234567 gets one before the 2 and
    // one before the 5, giving 1,234,567.
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace game_ui::shop::state
