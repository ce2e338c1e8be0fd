/*
 * Checks the client's camera entities, their target images and the screen-message root by reading
 * components and resources, without looking at pixels. The fixture steps a headless client for one
 * frame, and the tests then find entities by marker component and images through the texture
 * resources. The two sides have to agree: a camera that draws into an image must hold the same
 * handle as the matching resource. The last test moves the client through several game states and
 * expects the same set to be there afterwards.
 */
#include "camera.hpp"

#include <variant>

#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/render/components.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/ui/pointer.hpp>

#include "headless_client.hpp"
#include "overlay.hpp"

namespace {

using namespace engine::render;
using client_tests::HeadlessClient;
using core::GameState;

class Cameras : public ::testing::Test {
 protected:
  // Start-up systems run in the first step, so the tests need this frame before they can look
  // anything up.
  void SetUp() override { client.t.step(); }

  // The result can be null, so it has to be asserted before it is read through.
  const engine::assets::Image* image(const engine::assets::Handle<engine::assets::Image>& handle) {
    return client.world().res<engine::assets::AssetServer>().get(handle);
  }

  HeadlessClient client;
};

TEST_F(Cameras, ThreeCamerasDrawTheirLayersInOrder) {
  auto& w = client.world();
  const auto game = client.single<camera::GameCamera>();
  const auto hud = client.single<camera::HudCamera>();
  const auto& game_image = w.res<camera::GameRenderTexture>().image;
  const auto& hud_image = w.res<camera::HudRenderTexture>().image;

  struct Case {
    const char* name;
    engine::Entity entity;
    int order;
    std::optional<engine::assets::Handle<engine::assets::Image>> image;  // none: the window
    ClearColorConfig::Kind clear;
    RenderLayers layers;
    engine::Entity parent;
  };
  // The UI camera is found by elimination, as the camera that is neither the game's nor the HUD's.
  // This only identifies it while there are exactly three cameras, which the count below checks.
  const engine::Entity ui = [&] {
    for (auto [e, cam] : w.query<engine::Entity, const Camera2d>())
      if (e != game && e != hud) return e;
    return engine::Entity::null();
  }();
  const Case cases[] = {
      {"HUD", hud, -1, hud_image, ClearColorConfig::Kind::Custom, RenderLayers::layer(2), game},
      {"game", game, 0, game_image, ClearColorConfig::Kind::Default, RenderLayers{},
       engine::Entity::null()},
      {"UI", ui, 1, std::nullopt, ClearColorConfig::Kind::None, RenderLayers::layer(1),
       engine::Entity::null()},
  };
  EXPECT_EQ(w.query<const Camera2d>().count(), 3u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto* cam = w.get<Camera2d>(c.entity);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->order, c.order);
    EXPECT_EQ(cam->clear.kind, c.clear);
    const auto* layers = w.get<RenderLayers>(c.entity);
    // A camera without a RenderLayers component is compared as if it had the default one, so the
    // game row passes in either form.
    EXPECT_EQ(layers ? *layers : RenderLayers{}, c.layers);
    EXPECT_EQ(w.parent(c.entity), c.parent);
    const auto* target = std::get_if<ImageTarget>(&cam->target);
    // This works in both directions: the UI camera must not hold an image target, and the other
    // two must.
    EXPECT_EQ(target != nullptr, c.image.has_value());
    if (target && c.image) {
      EXPECT_EQ(target->image, *c.image);
      EXPECT_EQ(target->scale_factor, 1.0);
      // Both image cameras show the same 480 x 352 units, although the HUD image starts at 1 x 1.
      // On the 960 x 704 game image that makes two pixels a unit.
      EXPECT_EQ(cam->fixed_area, (Vec2{480, 352}));
      // This is the local transform. The HUD camera is a child of the game camera, so identity
      // means it adds no offset of its own.
      EXPECT_EQ(*w.get<engine::Transform>(c.entity), engine::Transform{});
    }
  }
  // The table compares only the kind of clearing, so the colour behind Custom needs its own check.
  EXPECT_EQ(w.get<Camera2d>(hud)->clear.color, Color::transparent());
  EXPECT_TRUE(w.has<UiCamera>(ui)) << "the UI tree is drawn by the UI camera";
  EXPECT_FALSE(w.has<UiCamera>(game));
}

TEST_F(Cameras, GameImageIsFixedAndLinearHudImageStartsAtOnePixel) {
  struct Case {
    const char* name;
    const engine::assets::Image* image;
    std::uint32_t width, height;
    engine::assets::Sampler sampler;
  };
  auto& w = client.world();
  const Case cases[] = {
      {"game", image(w.res<camera::GameRenderTexture>().image), 960, 704,
       engine::assets::Sampler::Linear},
      {"HUD", image(w.res<camera::HudRenderTexture>().image), 1, 1,
       engine::assets::Sampler::Nearest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.image, nullptr);
    EXPECT_EQ(c.image->width(), c.width);
    EXPECT_EQ(c.image->height(), c.height);
    EXPECT_EQ(c.image->sampler(), c.sampler);
    EXPECT_TRUE(c.image->is_render_target());
  }
}

TEST_F(Cameras, ScreenMessageRootHangsBelowTheHudCameraOnTop) {
  auto& w = client.world();
  const auto root = client.single<overlay::ViewportTextRoot>();
  ASSERT_FALSE(root.is_null());
  EXPECT_EQ(w.parent(root), client.single<camera::HudCamera>());
  EXPECT_TRUE(w.has<overlay::HudScaled>(root));
  // Comparing floats for equality is exact here, because a float holds every whole number up to
  // 16777216.
  EXPECT_EQ(*w.get<engine::Transform>(root), engine::Transform::from_xyz(0, 0, 4866064.0f));
  EXPECT_EQ(*w.get<engine::Visibility>(root), engine::Visibility::Inherited);
  EXPECT_EQ(*w.get<RenderLayers>(root), RenderLayers::layer(2));
  EXPECT_EQ(*w.get<engine::ui::Pickable>(root), engine::ui::Pickable::ignore());
}

TEST_F(Cameras, OutliveGameSessions) {
  // The route enters a session and leaves it again. The exact count of three below then catches
  // both a camera lost with the session and a second set spawned on the way back.
  for (auto state :
       {GameState::LoginScreen, GameState::Connecting, GameState::InGame, GameState::LoginScreen})
    client.enter(state);
  auto& w = client.world();
  EXPECT_EQ(w.query<const Camera2d>().count(), 3u);
  EXPECT_FALSE(client.single<overlay::ViewportTextRoot>().is_null());
  EXPECT_TRUE(w.has_resource<camera::GameRenderTexture>());
  EXPECT_TRUE(w.has_resource<camera::HudRenderTexture>());
}

}  // namespace
