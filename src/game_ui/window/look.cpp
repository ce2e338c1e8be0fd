#include "game_ui/window/look.hpp"

#include <engine/assets/server.hpp>

namespace game_ui::window {

void load_window_assets(engine::World& world) {
  if (world.has_resource<WindowAssets>()) return;
  WindowAssets assets;
  if (auto server = world.resource_mut<engine::assets::AssetServer>()) {
    auto& s = server.bypass();
    using engine::assets::FontData;
    using engine::assets::Image;
    assets.window_icons.close = s.load<Image>("ui/window_close.png");
    assets.window_icons.minimize = s.load<Image>("ui/window_minimize.png");
    assets.font_bold = s.load<FontData>("fonts/ui-bold.ttf");
    assets.background_dark = s.load<Image>("ui/background_dark.png");
    assets.background_light = s.load<Image>("ui/background_light.png");
  }
  world.insert_resource(std::move(assets));
}

const WindowAssets& window_assets(const engine::World& world) {
  static const WindowAssets kNone;
  const WindowAssets* found = world.resource<WindowAssets>();
  return found ? *found : kNone;
}

engine::ui::UiImage tiled(const engine::assets::Handle<engine::assets::Image>& image) {
  return engine::ui::UiImage{.image = image, .mode = engine::ui::ImageMode::Tile, .tile_scale = 1.0f,
                             .tint = engine::ui::Color::white()};
}

}  // namespace game_ui::window
