// A headless app running the game's UI plugin as the client does: input,
// assets from the repository's asset folder, the UI tree with fixed-width
// text (8 x 16 logical pixels a character) in an 800 x 600 window, and the
// game state. Pointer and key input go through the input plugin; helpers
// click nodes where the last layout put them and record the toolkit's events.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <engine/assets/plugin.hpp>
#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/input.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/plugin.hpp>

#include "core/game_state.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/main_ui.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/plugin.hpp"
#include "game_ui/settings/persistence.hpp"
#include "support/client_test_app.hpp"
#include "support/temp_dir.hpp"

namespace toolkit_tests {

using core::GameState;
using engine::Entity;
using engine::World;
using engine::ui::ComputedNode;

class ToolkitApp : public test_support::AppHelpers<ToolkitApp> {
 public:
  explicit ToolkitApp(GameState start = GameState::InGame, float scale = 1) {
    test_support::set_up_client(t)
        .settings_in(settings_folder.path())
        .fixed_width_text()
        .starting_in(start)
        .game_ui()
        .viewport(800, 600, scale)
        .first_frame();  // start-up: the UI assets are requested
  }

  const game_ui::assets::GameUiAssets& ui() { return world().res<game_ui::assets::GameUiAssets>(); }
  game_ui::modal::ModalOrder& order() {
    return world().res_mut<game_ui::modal::ModalOrder>().edit();
  }

  /// Takes away the in-game screen that entering the game built, for tests
  /// that build the one piece of it they check by themselves.
  void without_main_ui() {
    std::vector<Entity> roots;
    auto screens = world().query<Entity>(engine::With<game_ui::MainUI>{});
    for (auto [e] : screens) roots.push_back(e);
    for (const Entity e : roots) world().despawn(e);
    t.step();
  }

  /// Runs `build(commands)` the way a system would, applies its commands and
  /// runs a frame, so what it spawned is laid out.
  template <class F>
  auto build(F&& build) {
    auto result = std::forward<F>(build)(world().commands());
    world().flush();
    t.step();
    return result;
  }

  /// The middle of `e` in logical window pixels.
  std::pair<float, float> centre(Entity e) {
    const auto p = engine::testing::node_centre(world(), e);
    return {p.x, p.y};
  }

  support::TempDir settings_folder;
  engine::testing::TestApp t;
};

}  // namespace toolkit_tests
