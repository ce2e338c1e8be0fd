#include "game_ui/assets.hpp"

#include <string_view>

#include <engine/assets/server.hpp>

namespace game_ui::assets {

void setup_game_ui_assets(engine::World& world) {
  auto& server = world.res_mut<engine::assets::AssetServer>().bypass();
  const auto image = [&](std::string_view path) { return server.load<engine::assets::Image>(path); };
  const auto font = [&](std::string_view path) { return server.load<engine::assets::FontData>(path); };

  // Requested in the order the reads should start: the small icons first,
  // the fonts and the large backdrops after them.
  GameUiAssets ui;
  ui.window_icons = {image("ui/window_close.png"), image("ui/window_parent.png"), image("ui/window_minimize.png")};
  ui.inventory.no_helmet = image("ui/inventory/no_helmet.png");
  ui.inventory.no_amulet = image("ui/inventory/no_amulet.png");
  ui.inventory.no_armor = image("ui/inventory/no_armor.png");
  ui.inventory.no_bag = image("ui/inventory/no_bag.png");
  ui.inventory.no_weapon_left = image("ui/inventory/no_weapon_left.png");
  ui.inventory.no_weapon_right = image("ui/inventory/no_weapon_right.png");
  ui.inventory.no_ring = image("ui/inventory/no_ring.png");
  ui.inventory.no_legs = image("ui/inventory/no_legs.png");
  ui.inventory.no_boots = image("ui/inventory/no_boots.png");
  ui.button_icons.logout = image("ui/logout.png");
  ui.button_icons.skills = image("ui/skills.png");
  ui.button_icons.options = image("ui/options.png");
  ui.font_bold = font("fonts/ui-bold.ttf");
  ui.font_regular = font("fonts/ui-regular.ttf");
  ui.background_dark = image("ui/background_dark.png");
  ui.background_light = image("ui/background_light.png");
  ui.bar_overlay = image("ui/bar_overlay.png");
  ui.title_background = image("ui/title_background.png");
  world.commands().insert_resource(std::move(ui));
}

}  // namespace game_ui::assets
