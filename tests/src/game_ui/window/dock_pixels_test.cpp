// A dock with two windows drawn with the real fonts and UI images through
// the UI pass, compared with a reference image that was checked by eye.
// When the reference is missing or differs, the drawn image is written to
// the temporary folder for a look.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/render/plugin.hpp>
#include <engine/render/readback.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/window/components.hpp"
#include "game_ui/window/events.hpp"
#include "game_ui/window/look.hpp"
#include "game_ui/window/plugin.hpp"
#include "src/game_ui/window/dock_panel.hpp"
#include "support/gl_test.hpp"

namespace {

using namespace engine;
using namespace game_ui::window;
using engine::ui::Length;
using engine::ui::Node;

constexpr std::uint32_t kWidth = 200;
constexpr std::uint32_t kHeight = 160;
const std::filesystem::path kReference = "tests/src/game_ui/reference/dock_two_windows.png";

// A plain coloured rectangle to serve as window content. It is spawned without a parent; the
// window that receives it puts it into its own tree.
Entity box(World& w, float width, float height, ui::Color color) {
  Node n;
  n.style.width = Length::px(width);
  n.style.height = Length::px(height);
  return w.spawn(n, ui::BackgroundColor{color});
}

TEST(DockPixels, TwoWindowsInADock) {
  engine::testing::TestApp t;
  t.app().add_plugins(TransformPlugin{}, VisibilityPlugin{}, assets::AssetPlugin("assets"),
                      render::RenderPlugin{}, ui::UiPlugin{}, render::UiRenderPlugin{},
                      UIWindowPlugin{});
  // Must be registered before the first step, because start-up systems run then and the handles
  // read from `GameUiAssets` below come from this one.
  t.app().add_systems(engine::Startup, engine::system<&game_ui::assets::setup_game_ui_assets>());
  World& w = t.world();
  // The viewport has the size of the render target and scale 1, so one logical pixel is one pixel
  // of the image.
  w.insert_resource(ui::UiViewport{{kWidth, kHeight}, 1});
  const auto target = test_support::ui_image_target(w, kWidth, kHeight, render::Color::black());

  // The dock has to exist before the first `AddUIWindow`, since without a dock no window is made.
  // The panel covers x 8 to 192 of the 200 pixels, leaving a black strip of 8 on either side.
  window_tests::spawn_dock_panel(w);

  t.step();  // the UI assets are requested at start-up
  const auto& look = w.res<game_ui::assets::GameUiAssets>();
  // Loading runs across frames, so the test steps until the font and these four images are there;
  // a picture taken earlier could lack some of them. The server is fetched anew on each call.
  auto loaded = [&] {
    const auto& server = w.res<assets::AssetServer>();
    return server.load_state(look.font_bold) == assets::LoadState::Loaded &&
           server.load_state(look.background_dark) == assets::LoadState::Loaded &&
           server.load_state(look.background_light) == assets::LoadState::Loaded &&
           server.load_state(look.window_icons.close) == assets::LoadState::Loaded &&
           server.load_state(look.window_icons.minimize) == assets::LoadState::Loaded;
  };
  ASSERT_TRUE(engine::testing::step_until(t, loaded))
      << "run the build first: it makes the UI images";

  // With the 12-pixel title bar the windows are 52 and 62 high, 114 of the 160 pixels, so the
  // image also shows bare panel below them.
  w.trigger(AddUIWindow{"Backpack", {}, box(w, 20, 20, ui::Color::rgba8(200, 40, 40)), 40});
  t.step();
  // Taller than its window on purpose: 120 pixels of content in a view of 42, so the reference
  // also covers how overflowing content is cut off. The box in the first window fits.
  const Entity tall = box(w, 100, 120, ui::Color::rgba8(40, 160, 60));
  w.trigger(AddUIWindow{"Chest", {}, tall, 50});
  t.step_frames(3);

  const render::Image got = test_support::screenshot(t, target);
  // A wrong size ends the test here, before any pixels are compared.
  ASSERT_EQ(got.width, kWidth);
  ASSERT_EQ(got.height, kHeight);
  EXPECT_TRUE(test_support::matches_reference(got, kReference, "dock_two_windows.png", 4, 20));
}

}  // namespace
