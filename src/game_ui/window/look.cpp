/*
 * Gives window frames their shared assets and tiled background images.
 */
#include "game_ui/window/look.hpp"

namespace game_ui::window {

const game_ui::assets::GameUiAssets& window_assets(const engine::World& world) {
  // A static, so the returned reference stays valid when the world has no such resource.
  static const game_ui::assets::GameUiAssets kNone;
  const auto* found = world.resource<game_ui::assets::GameUiAssets>();
  return found ? *found : kNone;
}

engine::ui::UiImage tiled(const engine::assets::Handle<engine::assets::Image>& image) {
  return engine::ui::UiImage{.image = image,
                             .mode = engine::ui::ImageMode::Tile,
                             .tile_scale = 1.0f,
                             .tint = engine::ui::Color::white()};
}

}  // namespace game_ui::window
