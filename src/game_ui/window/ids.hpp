// Window and dock identifiers, taken from counters that are a resource of
// the app: never reset, so the ids of a later game session continue after
// those of the earlier one and a window of a torn-down screen is never
// confused with a new one; and one pair per app, so two apps in one process
// (tests, an embedding) count apart.
#pragma once

#include <cstdint>

#include <engine/ecs/world.hpp>
#include <engine/util/strong_id.hpp>

namespace game_ui::window {

/// Identity of one docked window; events name windows by it.
struct WindowId : engine::StrongId<WindowId, std::uint64_t> {
  /// A fresh id from `world`'s counters: the counter's current value (1
  /// first), then the counter moves on by one.
  static WindowId next(engine::World& world);
};

/// Identity of one dock column.
struct DockId : engine::StrongId<DockId, std::uint8_t> {
  /// A fresh id from `world`'s counters: the counter's current value (1
  /// first), then the counter moves on by one, wrapping from 255 to 0.
  static DockId next(engine::World& world);
};

/// The counters behind `WindowId::next` and `DockId::next`; made the first
/// time an id is taken when the window plugin has not made them already.
struct IdCounters {
  std::uint64_t next_window = 1;
  std::uint8_t next_dock = 1;
};

}  // namespace game_ui::window
