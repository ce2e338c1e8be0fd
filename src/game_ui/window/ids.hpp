// Window and dock identifiers. Both come from process-wide counters that are
// never reset, so the ids of a later game session continue after those of
// the earlier one and a window of a torn-down screen is never confused with
// a new one. Each counter is locked only for its read-and-increment.
#pragma once

#include <cstdint>

#include <engine/util/strong_id.hpp>

namespace game_ui::window {

/// Identity of one docked window; events name windows by it.
struct WindowId : engine::StrongId<WindowId, std::uint64_t> {
  /// A fresh id: the counter's current value (1 first), then the counter
  /// moves on by one.
  static WindowId next();
};

/// Identity of one dock column.
struct DockId : engine::StrongId<DockId, std::uint8_t> {
  /// A fresh id: the counter's current value (1 first), then the counter
  /// moves on by one, wrapping from 255 to 0.
  static DockId next();
};

}  // namespace game_ui::window
