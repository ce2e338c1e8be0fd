// Fixture for pixel tests of one piece of the in-game screen: the whole app
// over a copy of the repository's UI fonts and images, in the game, with the
// game's UI (outlined text included) drawn by a UI camera into an image. The
// test builds its piece by itself, so the screen that entering the game
// builds is taken away once the first frame has run.
#pragma once

#include <cstdint>
#include <vector>

#include <engine/render/ui_pass.hpp>
#include <engine/ui/plugin.hpp>
#include <text_outline/plugin.hpp>

#include "core/game_state.hpp"
#include "engine/render/render_app.hpp"
#include "game_ui/main_ui.hpp"
#include "game_ui/plugin.hpp"
#include "support/asset_set.hpp"

namespace game_ui_tests {

class InGamePiecePixels : public render_tests::RenderApp {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::copy_ui_asset_set(folder.root));
    start();
  }

  /// Enters the game with the UI, outlined-text and game UI plugins, a
  /// `width` x `height` viewport and a UI camera on render layer 1 drawing
  /// into an image of that size, which it gives. No frame has run yet.
  engine::assets::Handle<engine::assets::Image> add_game_ui(std::uint32_t width,
                                                            std::uint32_t height) {
    test_support::set_up(t)
        .starting_in(core::GameState::InGame)
        .plugins(engine::ui::UiPlugin{}, engine::render::UiRenderPlugin{},
                 text_outline::TextOutlinePlugin{}, game_ui::GameUiPlugin{});
    return ui_target(width, height);
  }

  /// Takes away the in-game screen, for the test to build its piece alone.
  void without_main_ui() {
    for (const engine::Entity e :
         t.world().query<engine::Entity>(engine::With<game_ui::MainUI>{}).entities())
      t.world().despawn(e);
  }
};

}  // namespace game_ui_tests
