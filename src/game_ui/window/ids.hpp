// Window and dock identifiers. Both come from process-wide counters that are
// never reset, so the ids of a later game session continue after those of
// the earlier one and a window of a torn-down screen is never confused with
// a new one. Each counter is locked only for its read-and-increment.
#pragma once

#include <compare>
#include <cstdint>

#include <fmt/format.h>

namespace game_ui::window {

/// Identity of one docked window; events name windows by it.
struct WindowId {
  std::uint64_t value = 0;

  /// A fresh id: the counter's current value (1 first), then the counter
  /// moves on by one.
  static WindowId next();

  friend constexpr auto operator<=>(const WindowId&, const WindowId&) = default;
};

/// Identity of one dock column.
struct DockId {
  std::uint8_t value = 0;

  /// A fresh id: the counter's current value (1 first), then the counter
  /// moves on by one, wrapping from 255 to 0.
  static DockId next();

  friend constexpr auto operator<=>(const DockId&, const DockId&) = default;
};

}  // namespace game_ui::window

/// "WindowId(7)".
template <>
struct fmt::formatter<game_ui::window::WindowId> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::window::WindowId& id, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "WindowId({})", id.value);
  }
};

/// "DockId(2)".
template <>
struct fmt::formatter<game_ui::window::DockId> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::window::DockId& id, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "DockId({})", id.value);
  }
};
