// The client's cameras drawing real pixels: the map's layer into the game
// image only, the HUD's layer into the HUD image only (transparent where
// nothing is), and HUD texts keeping their size in logical pixels at any
// game-view size and scale factor.
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include <engine/render/components.hpp>
#include <engine/render/screenshot.hpp>
#include <engine/testing/test_app.hpp>

#include "camera.hpp"
#include "client_app.hpp"
#include "overlay.hpp"
#include "src/headless_client.hpp"
#include "support/gl_test.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace engine::render;

constexpr std::array<std::uint8_t, 4> kRed{255, 0, 0, 255};
constexpr std::array<std::uint8_t, 4> kGreen{0, 255, 0, 255};
constexpr std::array<std::uint8_t, 4> kClear{0, 0, 0, 0};

std::size_t count(const Image& image, std::array<std::uint8_t, 4> colour) {
  std::size_t n = 0;
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) n += image.pixel(x, y) == colour;
  return n;
}

Sprite plain(Color colour, float side) {
  Sprite s;
  s.color = colour;
  s.custom_size = Vec2{side, side};
  return s;
}

class CameraPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::set_up_client(t)
        .no_web_site()
        .whole_client_in_window(log_folder.path())
        .first_frame();
  }
  void TearDown() override { client_tests::finish_version_check(t); }

  Image shot(const engine::assets::Handle<engine::assets::Image>& image) {
    return test_support::screenshot(t, image);
  }

  engine::World& world() { return t.world(); }

  support::TempDir log_folder;
  engine::testing::TestApp t;
};

TEST_F(CameraPixels, EachWorldCameraDrawsItsOwnLayer) {
  auto& w = world();
  // 32 x 32 units of map at the origin, and a HUD quad beside it.
  w.spawn(plain(Color::rgba8(255, 0, 0), 32), engine::Transform{});
  w.spawn(plain(Color::rgba8(0, 255, 0), 8), engine::Transform::from_xyz(100, 0, 0),
          RenderLayers::layer(2));
  overlay::fit_hud_target_for(w, overlay::ViewportSize{960, 704, 1});
  t.step();

  const Image game = shot(w.res<camera::GameRenderTexture>().image);
  ASSERT_EQ(game.width, 960u);
  ASSERT_EQ(game.height, 704u);
  // 480 x 352 units over 960 x 704 pixels: two pixels a unit.
  EXPECT_EQ(count(game, kRed), 64u * 64u);
  EXPECT_EQ(count(game, kGreen), 0u);
  EXPECT_EQ(game.pixel(0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}))
      << "the default clear colour";

  const Image hud = shot(w.res<camera::HudRenderTexture>().image);
  ASSERT_EQ(hud.width, 960u);
  EXPECT_EQ(count(hud, kRed), 0u);
  EXPECT_EQ(count(hud, kGreen), 16u * 16u);
  EXPECT_EQ(hud.pixel(0, 0), kClear);
}

TEST_F(CameraPixels, HudTextsKeepTheirLogicalPixelSize) {
  struct Case {
    const char* name;
    overlay::ViewportSize viewport;
    std::size_t side_in_pixels;
  };
  const Case cases[] = {
      {"the game image's size", {960, 704, 1}, 10},
      {"a larger game view", {1440, 1056, 1}, 10},
      {"scale factor 2", {1920, 1408, 0.5f}, 20},
  };
  auto& w = world();
  const auto root = *w.query<engine::Entity>(engine::With<overlay::ViewportTextRoot>{}).single();
  // Ten units under the root: ten logical pixels on screen.
  const auto text = w.spawn(plain(Color::rgba8(0, 255, 0), 10),
                            engine::Transform::from_xyz(20, 0, 0), RenderLayers::layer(2));
  w.add_child(root, text);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    overlay::scale_hud_roots_for(w, c.viewport);
    overlay::fit_hud_target_for(w, c.viewport);
    t.step();
    const Image hud = shot(w.res<camera::HudRenderTexture>().image);
    EXPECT_EQ(hud.width, static_cast<std::uint32_t>(c.viewport.width));
    EXPECT_EQ(count(hud, kGreen), c.side_in_pixels * c.side_in_pixels);
  }
}

}  // namespace
