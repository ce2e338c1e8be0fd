// How an item is used, derived from its configuration alone: an item used on
// something else, a container that opens, or a plain use. Items with none of
// the use flags have no use.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "items/item.hpp"

namespace player::interaction::use_kind {

enum class UseKind : std::uint8_t { UseWith = 0, Open = 1, Use = 2 };

/// `multiuse` gives `UseWith`; `usable` with `is_container` gives `Open`;
/// `usable` alone `Use`; neither flag gives none.
std::optional<UseKind> use_kind_of(const items::item::ItemConfig& config);

std::string_view use_kind_name(UseKind kind);

}  // namespace player::interaction::use_kind

/// Debug form: the value's name.
template <>
struct fmt::formatter<player::interaction::use_kind::UseKind> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(player::interaction::use_kind::UseKind v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", player::interaction::use_kind::use_kind_name(v));
  }
};
