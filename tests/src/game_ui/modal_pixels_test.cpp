// A notice dialog drawn over a plain background with the real UI fonts and
// images, compared with a reference image looked at once and stored. The
// drawn image is written to the temporary folder for a look when it differs.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <engine/render/readback.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>

#include "core/game_state.hpp"
#include "engine/render/render_app.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/plugin.hpp"
#include "support/asset_set.hpp"

namespace {

using namespace render_tests;
using game_ui::assets::GameUiAssets;

constexpr std::uint32_t kWidth = 400;
constexpr std::uint32_t kHeight = 240;
constexpr Rgba kBackdrop{30, 60, 90, 255};
const char* const kReference = "tests/src/game_ui/reference/modal_dialog.png";

class ModalPixels : public RenderApp {
 protected:
  // The app reads the repository's UI fonts and images from its folder.
  void SetUp() override {
    ASSERT_TRUE(test_support::copy_ui_asset_set(folder.root));
    start();
  }
};

TEST_F(ModalPixels, NoticeOverAPlainBackground) {
  t.app().init_state(core::GameState::LoadingAssets);  // the login screens hang off it
  t.app().add_plugins(engine::ui::UiPlugin{}, UiRenderPlugin{}, game_ui::GameUiPlugin{});
  const auto target = ui_target(kWidth, kHeight);
  t.step();  // start-up: the UI assets are requested

  World& w = t.world();
  engine::ui::Node backdrop;
  backdrop.style.width = engine::ui::Length::percent(100);
  backdrop.style.height = engine::ui::Length::percent(100);
  w.spawn(backdrop, engine::ui::UiRenderLayer{1},
          engine::ui::BackgroundColor{Color::rgba8(kBackdrop[0], kBackdrop[1], kBackdrop[2])});
  game_ui::modal::ModalDialog::message(
      "Connection Lost", "You have been disconnected from the game server.", w.commands(),
      w.res<GameUiAssets>(), w.res_mut<game_ui::modal::ModalOrder>().edit());
  w.flush();

  const auto& ui = w.res<GameUiAssets>();
  ASSERT_TRUE(step_until([&] {
    return server().load_state(ui.font_bold) == assets::LoadState::Loaded &&
           server().load_state(ui.background_light) == assets::LoadState::Loaded &&
           server().load_state(ui.background_dark) == assets::LoadState::Loaded;
  }));
  t.step();  // laid out with the arrived font
  const Image shot_image = shot(target);
  ASSERT_EQ(shot_image.width, kWidth);

  const auto drawn = std::filesystem::temp_directory_path() / "velmoran_modal_dialog.png";
  ASSERT_TRUE(write_png(drawn, shot_image).has_value());

  // The backdrop shows around the dialog; the dialog's frame starts with
  // its light bevel at the 300-pixel frame's left edge.
  EXPECT_TRUE(pixel_near(shot_image, 5, 5, kBackdrop));
  EXPECT_TRUE(pixel_near(shot_image, 49, kHeight / 2, kBackdrop));
  EXPECT_TRUE(pixel_near(shot_image, 50, kHeight / 2, {117, 117, 117, 255}));
  EXPECT_TRUE(pixel_near(shot_image, 349, kHeight / 2, {37, 37, 37, 255}));
  EXPECT_TRUE(pixel_near(shot_image, 350, kHeight / 2, kBackdrop));

  const auto reference = test_support::read_png(kReference);
  ASSERT_TRUE(reference) << "no reference image at " << kReference << "; the drawn one is "
                         << drawn;
  ASSERT_EQ(reference->width(), shot_image.width);
  ASSERT_EQ(reference->height(), shot_image.height);
  EXPECT_EQ(test_support::differing_pixels(shot_image, reference->pixels(), 3), 0)
      << "pixels differ from " << kReference << "; the drawn image is " << drawn;
}

}  // namespace
