// The fonts and images the whole interface draws with, requested once at
// start-up and held for the life of the program. The handles are strong, so
// what they name stays loaded; a file that cannot be read leaves its handle
// without data (the asset server logs it) and the UI is drawn without it.
#pragma once

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/assets/loader.hpp>
#include <engine/ecs/world.hpp>

namespace game_ui::assets {

using FontHandle = engine::assets::Handle<engine::assets::FontData>;
using ImageHandle = engine::assets::Handle<engine::assets::Image>;

/// The buttons of a window's title bar.
struct UiWindowIcons {
  ImageHandle close;
  ImageHandle parent;
  ImageHandle minimize;
};

/// The pictures of empty equipment slots.
struct UiInventory {
  ImageHandle no_helmet;
  ImageHandle no_amulet;
  ImageHandle no_armor;
  ImageHandle no_bag;
  ImageHandle no_weapon_left;
  ImageHandle no_weapon_right;
  ImageHandle no_ring;
  ImageHandle no_legs;
  ImageHandle no_boots;
};

/// The icons of the HUD's button row.
struct UiButtonIcons {
  ImageHandle logout;
  ImageHandle skills;
  ImageHandle options;
};

/// The shared UI fonts and images (a resource). Builders clone the handles
/// they need into the nodes they spawn.
struct GameUiAssets {
  /// The face of every text the toolkit draws.
  FontHandle font_bold;
  FontHandle font_regular;
  UiWindowIcons window_icons;
  UiInventory inventory;
  /// Tiled behind title bars and dark panels.
  ImageHandle background_dark;
  /// Tiled behind dialog bodies, button faces and context menus.
  ImageHandle background_light;
  ImageHandle bar_overlay;
  ImageHandle title_background;
  UiButtonIcons button_icons;
};

/// Startup system: requests the UI fonts and images from the `AssetServer`
/// resource and inserts `GameUiAssets` through the command queue.
void setup_game_ui_assets(engine::World& world);

}  // namespace game_ui::assets
