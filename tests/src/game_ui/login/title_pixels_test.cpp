// The title backdrop drawn with the real UI images and fonts, first alone and
// then with the spinner at a whole second of the clock: the plate darkens the
// picture behind it, the head dot is solid gold, the dot behind it faint, and
// nothing outside the plate changes.
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include <engine/render/readback.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/ui/plugin.hpp>

#include "engine/render/render_app.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/login/state.hpp"
#include "game_ui/login/title.hpp"
#include "game_ui/modal.hpp"
#include "screens_app.hpp"
#include "support/asset_set.hpp"

namespace {

using namespace render_tests;
using game_ui::assets::GameUiAssets;
using game_ui::login::LoginPhase;

constexpr std::uint32_t kWidth = 400;
constexpr std::uint32_t kHeight = 240;
constexpr Rgba kGold{232, 199, 97, 255};

class TitlePixels : public RenderApp {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::copy_ui_asset_set(folder.root));
    start();
  }
};

Rgba at(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

// `top` with alpha `a` over the opaque `below`, per channel.
Rgba over(Rgba top, float a, Rgba below) {
  Rgba out{};
  for (int c = 0; c < 3; ++c)
    out[c] = static_cast<int>(std::lround(top[c] * a + below[c] * (1 - a)));
  out[3] = 255;
  return out;
}

TEST_F(TitlePixels, SpinnerOverTheBackdrop) {
  t.app().add_plugins(engine::ui::UiPlugin{}, UiRenderPlugin{});
  t.app().add_systems(engine::Startup, engine::system<&game_ui::assets::setup_game_ui_assets>());
  t.app().insert_resource(game_ui::modal::ModalOrder{0});
  t.app().init_state(core::GameState::LoadingAssets);
  login_screens::add_login_rows(t.app());
  const auto target = ui_target(kWidth, kHeight);
  t.step();  // start-up: the UI assets are requested

  const auto& ui = t.world().res<GameUiAssets>();
  ASSERT_TRUE(step_until([&] {
    return server().load_state(ui.font_bold) == assets::LoadState::Loaded &&
           server().load_state(ui.title_background) == assets::LoadState::Loaded;
  }));
  engine::set_next_state(t.world(), core::GameState::LoginScreen);
  t.step();
  const Image alone = shot(target);
  ASSERT_EQ(alone.width, kWidth);

  // The title's letters are gold somewhere in the band under the top edge.
  int gold = 0;
  for (std::uint32_t y = 40; y < 110; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x)
      if (pixel_near(alone, x, y, kGold, 2)) ++gold;
  EXPECT_GT(gold, 100) << "the title is drawn";

  engine::set_next_state(t.world(), LoginPhase::LoadingCharacters);
  t.step();
  // The frame of the shot lands on a whole second: the head is on dot 0.
  t.set_frame_length(std::chrono::seconds(3) - t.world().res<engine::Time>().elapsed());
  const Image busy = shot(target);

  // The plate's middle: 45 % black over the picture.
  const std::uint32_t cx = kWidth / 2;
  const std::uint32_t cy = kHeight / 2;
  EXPECT_TRUE(pixel_near(busy, cx, cy, over({0, 0, 0, 255}, 0.45f, at(alone, cx, cy)), 2));
  // Dot 0, at the right, in full gold; dot 1, below it on the ring, faint.
  EXPECT_TRUE(pixel_near(busy, cx + 15, cy, kGold, 2));
  const std::uint32_t x1 = cx + 12;  // 15 cos 36°
  const std::uint32_t y1 = cy + 9;   // 15 sin 36°
  EXPECT_TRUE(pixel_near(busy, x1, y1,
                         over(kGold, 0.2f, over({0, 0, 0, 255}, 0.45f, at(alone, x1, y1))), 3));
  // Outside the plate the picture is untouched.
  for (const auto& [x, y] : {std::pair{cx + 30, cy}, std::pair{cx, cy - 30}, std::pair{5u, 5u}})
    EXPECT_TRUE(pixel_near(busy, x, y, at(alone, x, y), 0)) << x << "," << y;

  const auto drawn = std::filesystem::temp_directory_path() / "velmoran_title_spinner.png";
  EXPECT_TRUE(write_png(drawn, busy).has_value());
}

}  // namespace
