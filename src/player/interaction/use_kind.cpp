/*
 * Picks how an item is used by testing its configuration flags in a fixed order, and names each
 * result for text output.
 */
#include "player/interaction/use_kind.hpp"

namespace player::interaction::use_kind {

using items::item::ItemFlag;

std::optional<UseKind> use_kind_of(const items::item::ItemConfig& config) {
  // Tested first, so a multiuse container gives UseWith and not Open, even when it lacks the
  // usable flag.
  if (config.has_flag(ItemFlag::Multiuse)) return UseKind::UseWith;
  if (!config.has_flag(ItemFlag::Usable)) return std::nullopt;
  return config.has_flag(ItemFlag::IsContainer) ? UseKind::Open : UseKind::Use;
}

std::string_view use_kind_name(UseKind kind) {
  switch (kind) {
    case UseKind::UseWith: return "UseWith";
    case UseKind::Open: return "Open";
    case UseKind::Use: return "Use";
  }
  return "Unknown";
}

}  // namespace player::interaction::use_kind
