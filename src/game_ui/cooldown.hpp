// Cooldown overlays: a clock-like sweep that darkens a spell or spell-group
// icon while its cooldown runs, opening up as it runs out, and optionally
// the remaining time in tenths of a second. An overlay covers its parent
// (the icon cell) and never takes the pointer; it shows the cooldown its
// `CooldownOverlay` names, and nothing once that has run out.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <engine/assets/atlas.hpp>
#include <engine/ecs/world.hpp>

#include "core/spells.hpp"
#include "game_ui/assets.hpp"

namespace game_ui::cooldown {

/// The icon strip "ui/cooldowns.png": 4 x 2 cells of 20 x 20 px; cells 4 to 6
/// are the spell groups' icons.
struct CooldownAssets {
  assets::ImageHandle image;
  engine::assets::TextureAtlasLayout layout;
};

/// Which cooldown an overlay shows, packed as its callers build it: byte 0
/// the kind (0 a spell, 1 a spell group), byte 1 the group, bytes 2 and 3
/// the spell id.
struct CooldownOverlay {
  std::uint32_t packed = 0;

  static constexpr CooldownOverlay spell(core::spells::SpellId spell,
                                         core::spells::SpellGroup group) {
    return {static_cast<std::uint32_t>(spell) << 16 | static_cast<std::uint32_t>(group) << 8};
  }
  static constexpr CooldownOverlay group(core::spells::SpellGroup group) {
    return {static_cast<std::uint32_t>(group) << 8 | 1u};
  }

  /// The remaining time and progress of the cooldown that applies at `now`
  /// (real time since start-up): a group's own; for a spell, whichever of
  /// its own and its group's runs longer (the group's on a tie). Nothing
  /// when none runs, or when the packed group names no group.
  std::optional<core::spells::Cooldown::State> state(const core::spells::SpellCooldowns& cooldowns,
                                                     std::chrono::nanoseconds now) const;

  friend bool operator==(const CooldownOverlay&, const CooldownOverlay&) = default;
};

/// On an overlay's remaining-time text: the overlay it belongs to.
struct CooldownTimer {
  CooldownOverlay overlay;
};

/// The remaining time as the timer shows it: tenths of a second, any part
/// of a tenth counting as a whole one ("2.0", "12.4", "0.1").
std::string remaining_text(std::chrono::nanoseconds remaining);

/// Startup system: requests the strip and inserts `CooldownAssets`.
void setup_cooldown_assets(engine::World& world);

/// Spawns an overlay for `overlay` (with a remaining-time text in `font`
/// when given) and gives it; the caller makes it a child of its icon cell.
engine::Entity spawn_cooldown_overlay(engine::Commands& commands, CooldownOverlay overlay,
                                      std::optional<assets::FontHandle> font);

/// PostUpdate system: each overlay's sweep and each timer's text follow the
/// cooldowns, written only when they change.
void update_cooldown_overlays(engine::World& world);

}  // namespace game_ui::cooldown
