#include "camera.hpp"

#include <utility>

#include <engine/assets/server.hpp>
#include <engine/render/components.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/pointer.hpp>

#include "overlay.hpp"

namespace camera {

namespace {

using engine::assets::Image;
using engine::render::Camera2d;
using engine::render::ClearColorConfig;
using engine::render::ImageTarget;
using engine::render::RenderLayers;

// Transparent black, so that the HUD image only covers the game image where
// something was drawn on it.
Image render_target(std::uint32_t width, std::uint32_t height, engine::assets::Sampler sampler) {
  Image image = Image::filled(width, height, {0, 0, 0, 0});
  image.set_render_target(true);
  image.set_sampler(sampler);
  return image;
}

// Both world cameras show the same 480 x 352 units around their position,
// whatever their target's size.
Camera2d world_camera(int order, engine::assets::Handle<Image> target, ClearColorConfig clear) {
  Camera2d cam;
  cam.order = order;
  cam.target = ImageTarget{std::move(target), 1.0};
  cam.clear = clear;
  cam.fixed_area = engine::render::Vec2{kViewWidth, kViewHeight};
  cam.scale = 1.0f;
  return cam;
}

}  // namespace

void spawn_ui_camera(engine::World& world) {
  Camera2d cam;
  cam.order = 1;
  cam.clear = ClearColorConfig::none();
  world.commands().spawn(std::move(cam), engine::Transform{}, RenderLayers::layer(kUiLayer),
                         engine::render::UiCamera{});
}

void spawn_game_camera(engine::World& world) {
  auto& server = world.res_mut<engine::assets::AssetServer>().bypass();
  // The game image is shown scaled to the game view's size: linear
  // filtering keeps the scaled map smooth. The HUD image is always drawn at
  // its own size, so nearest keeps its texts crisp.
  auto game =
      server.add(render_target(kGameImageWidth, kGameImageHeight, engine::assets::Sampler::Linear));
  auto hud = server.add(render_target(1, 1, engine::assets::Sampler::Nearest));

  auto& commands = world.commands();
  commands.insert_resource(GameRenderTexture{game});
  commands.insert_resource(HudRenderTexture{hud});

  const auto game_camera =
      commands.spawn(world_camera(0, game, ClearColorConfig{}), engine::Transform{}, GameCamera{});
  const auto hud_camera = commands.spawn(
      world_camera(-1, hud, ClearColorConfig::custom(engine::render::Color::transparent())),
      engine::Transform{}, RenderLayers::layer(kHudLayer), HudCamera{});
  const auto text_root = commands.spawn(
      engine::Transform::from_xyz(0.0f, 0.0f, kViewportTextDepth), engine::Visibility::Inherited,
      RenderLayers::layer(kHudLayer), engine::ui::Pickable::ignore(), overlay::ViewportTextRoot{},
      overlay::HudScaled{});
  commands.add_child(game_camera, hud_camera);
  commands.add_child(hud_camera, text_root);
}

}  // namespace camera
