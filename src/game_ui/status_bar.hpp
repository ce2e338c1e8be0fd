// The status icons of the top panel: one 9 x 9 icon per status flag of the
// player, laid out only while its flag is set. Only flags 0 to 7 have an
// icon; the others are ignored.
#pragma once

#include <cstdint>

#include <engine/assets/atlas.hpp>
#include <engine/ecs/world.hpp>

#include "game_ui/assets.hpp"

namespace game_ui::status_bar {

/// The icon strip "ui/statuses.png": 8 x 1 cells of 9 x 9 px, cell i for flag i.
struct StatusAssets {
  assets::ImageHandle image;
  engine::assets::TextureAtlasLayout layout;
};

/// On a status icon: the flag it stands for.
struct StatusIcon {
  std::uint8_t bit = 0;
  friend bool operator==(const StatusIcon&, const StatusIcon&) = default;
};

/// Startup system: requests the strip and inserts `StatusAssets`.
void setup_status_assets(engine::World& world);

/// PostUpdate system: each icon is laid out exactly while its flag is set;
/// a node is written only when that changes.
void update_status_icons(engine::World& world);

}  // namespace game_ui::status_bar
