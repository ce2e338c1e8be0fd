// The minimap window drawn through the UI pass at two zoom levels: the cells
// around the player fill the frame, a tile five to the east of him lands
// where its level puts it, the white cross marks the middle, and cells seen
// later show too.
#include <memory>

#include <gtest/gtest.h>

#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/render/plugin.hpp>
#include <engine/render/readback.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>

#include "core/game_state.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/rightpanel.hpp"
#include "game_ui/window/components.hpp"
#include "game_ui/window/plugin.hpp"
#include "map/minimap.hpp"
#include "map/minimap_ui.hpp"
#include "map/plugin.hpp"
#include "player/components.hpp"
#include "support/gl_test.hpp"

namespace {

using namespace engine;
using map::position::Position;
using test_support::pixel_near;

constexpr std::uint32_t kWidth = 200;
constexpr std::uint32_t kHeight = 160;

TEST(MinimapPixels, TwoZoomLevelsAroundThePlayer) {
  engine::testing::TestApp t;
  t.app().init_state(core::GameState::LoginScreen);
  t.app().add_plugins(TransformPlugin{}, VisibilityPlugin{}, assets::AssetPlugin("assets"),
                      render::RenderPlugin{}, ui::UiPlugin{}, render::UiRenderPlugin{},
                      game_ui::window::UIWindowPlugin{}, map::MapPlugin{});
  t.app().add_systems(engine::Startup, engine::system<&game_ui::assets::setup_game_ui_assets>());
  World& w = t.world();
  w.insert_resource(ui::UiViewport{{kWidth, kHeight}, 1});
  const auto target =
      test_support::ui_image_target(w, kWidth, kHeight, render::Color::rgba8(50, 50, 60));

  ui::Node dock;
  dock.style.width = ui::Length::px(184);
  dock.style.height = ui::Length::percent(100);
  dock.style.flex_direction = ui::FlexDirection::Column;
  w.spawn(dock, game_ui::window::UIWindowDock{game_ui::window::DockId::next(w)},
          game_ui::window::Index{0}, game_ui::rightpanel::RightPanelDock{});

  // Grass green all around the player, one red tile five to his east.
  const Position player{1000, 1000, 7};
  auto& cells = w.res_mut<map::minimap::MinimapData>().bypass();
  for (std::uint16_t y = 900; y < 1100; ++y)
    for (std::uint16_t x = 900; x < 1100; ++x) cells.store({x, y, 7}, 100, 18);
  cells.store({1005, 1000, 7}, 100, 180);
  w.spawn(player::components::Player{}, player);

  t.step();  // the UI assets are requested at start-up
  const auto& look = w.res<game_ui::assets::GameUiAssets>();
  ASSERT_TRUE(engine::testing::step_until(t, [&] {
    return w.res<assets::AssetServer>().load_state(look.font_bold) == assets::LoadState::Loaded;
  }));
  w.res_mut<NextState<core::GameState>>().edit().set(core::GameState::InGame);
  t.step_frames(3);

  const auto node = w.query<Entity>(With<map::minimap_ui::MinimapImageNode>{}).entities();
  ASSERT_EQ(node.size(), 1u);
  const ui::Rect frame = w.get<ui::ComputedNode>(node[0])->rect();
  const auto shoot = [&] { return test_support::screenshot(t, target); };
  const test_support::Rgba green{0, 153, 0, 255};  // colour 18
  const test_support::Rgba red{255, 0, 0, 255};
  const float side = frame.width();  // 141 pixels
  const auto at = [&](float tiles_from_left, float tiles) {
    return static_cast<std::uint32_t>(frame.min.x + (tiles_from_left + 0.5f) * side / tiles);
  };
  const auto row = static_cast<std::uint32_t>(frame.min.y + side / 2 + 6);  // below the cross

  // Level 2: 80 tiles across, the player's tile at 40.
  const render::Image wide = shoot();
  // A tile is under two pixels wide here: it is looked for within a pixel
  // or two of where it belongs.
  const auto red_near = [&](const render::Image& image, std::uint32_t x, std::uint32_t y) {
    for (std::uint32_t dy = 0; dy <= 4; ++dy)
      for (std::uint32_t dx = 0; dx <= 4; ++dx)
        if (pixel_near(image, x + dx - 2, y + dy - 2, red, 4)) return true;
    return false;
  };
  EXPECT_TRUE(
      red_near(wide, at(45, 80), static_cast<std::uint32_t>(frame.min.y + 40.5f * side / 80)));
  EXPECT_FALSE(
      red_near(wide, at(40, 80), static_cast<std::uint32_t>(frame.min.y + 40.5f * side / 80)));
  EXPECT_TRUE(pixel_near(wide, at(30, 80), row, green, 4));
  EXPECT_TRUE(pixel_near(wide, static_cast<std::uint32_t>(frame.min.x + 71),
                         static_cast<std::uint32_t>(frame.min.y + 71), {255, 255, 255, 255}, 4));

  w.res_mut<map::minimap_ui::MinimapZoom>().edit().level = 0;
  t.step();
  // Level 0: 20 tiles across, the player's tile at 10.
  const render::Image near = shoot();
  EXPECT_TRUE(pixel_near(near, at(15, 20),
                         static_cast<std::uint32_t>(frame.min.y + 10.5f * side / 20), red, 4));
  EXPECT_TRUE(pixel_near(near, at(13, 20),
                         static_cast<std::uint32_t>(frame.min.y + 10.5f * side / 20), green, 4));

  // Cells seen after the image went to the screen reach it too, though only
  // the rows of their chunk are sent again.
  const test_support::Rgba blue{0, 0, 255, 255};  // colour 5
  auto& later = w.res_mut<map::minimap::MinimapData>().bypass();
  later.store({997, 991, 7}, 100, 5);    // the chunk above, 9 tiles up
  later.store({1003, 1002, 7}, 100, 5);  // his own chunk, 2 tiles down
  t.step();
  const render::Image after = shoot();
  const auto tile_y = [&](float tiles_from_top) {
    return static_cast<std::uint32_t>(frame.min.y + (tiles_from_top + 0.5f) * side / 20);
  };
  EXPECT_TRUE(pixel_near(after, at(7, 20), tile_y(1), blue, 4));
  EXPECT_TRUE(pixel_near(after, at(13, 20), tile_y(12), blue, 4));
  EXPECT_TRUE(pixel_near(after, at(15, 20), tile_y(10), red, 4)) << "the rest stays";
  EXPECT_TRUE(pixel_near(after, at(7, 20), tile_y(3), green, 4));
}

}  // namespace
