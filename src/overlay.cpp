/*
 * Carries the laid-out size of the game-view node over to the HUD. The two per-frame systems each
 * read that size afresh and pass it to a `_for` function, which takes it as an argument and so can
 * run for a given size. Both rely on running between UI layout, which computes the node, and
 * transform propagation, which carries their edits on. Values are compared before they are
 * written, so a steady view signals no change. The text relayout is separate: it watches the
 * window instead of the node and works by marking texts as changed.
 */
#include "overlay.hpp"

#include <cmath>
#include <limits>

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/assets/server.hpp>
#include <engine/ecs/query.hpp>
#include <engine/render/components.hpp>
#include <engine/transform/transform.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/plugin.hpp>

#include "camera.hpp"
#include "core/game_state.hpp"
#include "game_ui/game_overlay.hpp"

namespace overlay {

using game_ui::game_overlay::GameViewport;

std::optional<ViewportSize> game_viewport_size(engine::World& world) {
  auto node = world.single<const engine::ui::ComputedNode>(engine::With<GameViewport>{});
  if (!node) return std::nullopt;
  const auto& computed = *node;
  return ViewportSize{computed.size.width, computed.size.height, computed.inverse_scale_factor};
}

std::uint32_t whole_pixels(float length) {
  const float rounded = std::round(length);
  if (!(rounded > 0.0f)) return 0;  // negative, zero or not a number
  // As a float the largest value becomes 4294967296, one past the range, so `>=` must catch it
  // too: casting it would be undefined.
  if (rounded >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(rounded);
}

void scale_hud_roots_for(engine::World& world, std::optional<ViewportSize> viewport) {
  if (!viewport) return;
  // A node 1920 physical pixels wide at an inverse factor of 0.5 is 960 logical pixels wide,
  // giving a scale of 480 / 960 = 0.5. One HUD unit covers 4 physical pixels, so a unit under a
  // root covers 2, which is one logical pixel.
  const float logical_width = viewport->width * viewport->inverse_scale_factor;
  // Written as a negation so that not-a-number is turned away along with zero, which would make
  // the scale infinite.
  if (!(logical_width > 0.0f)) return;
  // The HUD camera maps 480 units onto the node's width, so this scale makes
  // one unit under a root one logical pixel on screen.
  const float s = camera::kViewWidth / logical_width;
  for (auto [transform] : world.query<engine::Transform>(engine::With<HudScaled>{})) {
    if (transform->scale_x == s && transform->scale_y == s) continue;
    auto& t = transform.edit();
    t.scale_x = s;
    t.scale_y = s;
  }
}

void fit_hud_target_for(engine::World& world, std::optional<ViewportSize> viewport) {
  if (!viewport) return;
  const std::uint32_t width = whole_pixels(viewport->width);
  const std::uint32_t height = whole_pixels(viewport->height);
  // Besides keeping the image from a zero size, this guards the division by `width` below.
  if (width == 0 || height == 0) return;
  auto hud =
      world.single<engine::render::Camera2d, engine::Transform>(engine::With<camera::HudCamera>{});
  if (!hud) return;
  auto& [cam, transform] = *hud;

  if (const auto* target = std::get_if<engine::render::ImageTarget>(&cam->target)) {
    const double scale_factor = 1.0 / viewport->inverse_scale_factor;
    if (target->scale_factor != scale_factor)
      std::get<engine::render::ImageTarget>(cam.edit().target).scale_factor = scale_factor;
  }

  // A quarter of a physical pixel off centre: edges placed on whole units
  // then never land exactly on a pixel boundary of the HUD image, where
  // rounding would flip between neighbouring pixels from frame to frame.
  const float d = camera::kViewWidth / static_cast<float>(width) * 0.25f;
  // At a width of 1920 the offset is 480 / 1920 * 0.25 = 0.0625 units.
  if (transform->x != d || transform->y != d || transform->z != 0.0f) {
    auto& t = transform.edit();
    t.x = d;
    t.y = d;
    t.z = 0.0f;
  }

  const auto* texture = world.resource<camera::HudRenderTexture>();
  auto server = world.resource_mut<engine::assets::AssetServer>();
  // The camera is already adjusted here, so a missing texture or server skips just the resize.
  if (!texture || !server) return;
  auto* image = server.bypass().get_mut(texture->image);
  if (image && (image->width() != width || image->height() != height)) image->resize(width, height);
}

void scale_hud_roots(engine::World& world) {
  scale_hud_roots_for(world, game_viewport_size(world));
}

void fit_hud_target_to_viewport(engine::World& world) {
  fit_hud_target_for(world, game_viewport_size(world));
}

void RelayoutTextOnResize::operator()(engine::World& world) {
  const auto* window = world.resource<engine::PrimaryWindow>();
  if (window == nullptr) return;
  const std::pair size{window->physical_width, window->physical_height};
  // `last` starts empty, so the first run that finds a window marks every text as well.
  if (last == size) return;
  last = size;
  for (auto [text] : world.query<engine::render::Text2d>()) text.set_changed();
}

void OverlayPlugin::build(engine::App& app) {
  app.add_systems(engine::PostUpdate, engine::group(engine::system<&scale_hud_roots>(),
                                                    engine::system<&fit_hud_target_to_viewport>())
                                          .after(engine::EngineSet::UiLayout)
                                          .before(engine::EngineSet::TransformPropagate)
                                          .run_if(engine::in_state(core::GameState::InGame)));
  // The system is a value that keeps `last` between runs; going before the text layout lets marked
  // texts be laid out in the same frame.
  app.add_systems(engine::PostUpdate, engine::SystemConfigs(RelayoutTextOnResize{})
                                          .named("overlay::relayout_text_on_resize")
                                          .before(engine::EngineSet::TextLayout));
}

}  // namespace overlay
