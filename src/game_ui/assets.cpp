#include "game_ui/assets.hpp"

#include <filesystem>
#include <string_view>
#include <utility>

#include <engine/assets/server.hpp>

#include "logging.hpp"

namespace game_ui::assets {

namespace {

// The UI fonts are not drawn by the asset generator: the build copies them
// from Debian's font package into the asset folder. Without them the whole
// interface draws no text, so a missing one is named with its cure.
void report_missing_fonts(const engine::assets::AssetServer& server) {
  constexpr std::pair<std::string_view, std::string_view> fonts[] = {
      {"fonts/ui-bold.ttf", "DejaVu Sans Bold"},
      {"fonts/ui-regular.ttf", "DejaVu Sans"},
  };
  for (const auto& [path, face] : fonts) {
    std::error_code err;
    if (std::filesystem::is_regular_file(server.root() / path, err)) continue;
    logging::logger("game_ui::assets")
        ->error(
            "UI font {} is missing, so its texts are not drawn: it is {} from the Debian package "
            "fonts-dejavu-core; install that package and build again (the build copies the font "
            "in)",
            (server.root() / path).string(), face);
  }
}

}  // namespace

void setup_game_ui_assets(engine::World& world) {
  auto& server = world.res_mut<engine::assets::AssetServer>().bypass();
  const auto image = [&](std::string_view path) {
    return server.load<engine::assets::Image>(path);
  };
  const auto font = [&](std::string_view path) {
    return server.load<engine::assets::FontData>(path);
  };

  // Requested in the order the reads should start: the small icons first,
  // the fonts and the large backdrops after them.
  GameUiAssets ui;
  ui.window_icons = {image("ui/window_close.png"), image("ui/window_parent.png"),
                     image("ui/window_minimize.png")};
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
  report_missing_fonts(server);
  world.commands().insert_resource(std::move(ui));
}

}  // namespace game_ui::assets
