// A headless app with the login screen's title, character list and
// update-required dialog registered where the login plugin places them, on
// top of the UI toolkit's dialogs and keys, the repository's UI assets and
// fixed-width text (8 x 16 logical pixels a character) in an 800 x 600
// window. It starts in `LoadingAssets`; `enter` moves the game state.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/assets/plugin.hpp>
#include <engine/core/schedule_label.hpp>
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
#include "game_ui/login/charlist.hpp"
#include "game_ui/login/state.hpp"
#include "game_ui/login/title.hpp"
#include "game_ui/login/update_required.hpp"
#include "game_ui/modal.hpp"
#include "support/test_app.hpp"

namespace login_screens {

using core::GameState;
using engine::Entity;
using engine::World;
using game_ui::login::LoginPhase;

/// Registers what the login plugin registers for the title, the character
/// list and the update-required dialog, in its order.
inline void add_login_rows(engine::App& app) {
  namespace charlist = game_ui::login::charlist;
  namespace update = game_ui::login::update_required;
  app.add_sub_state<LoginPhase>(GameState::LoginScreen);
  app.add_plugins(game_ui::login::title::TitleScreenPlugin{});
  app.add_systems(engine::OnEnter(LoginPhase::CharacterList),
                  engine::system<&charlist::spawn_character_list>());
  app.add_systems(engine::OnExit(LoginPhase::CharacterList),
                  engine::system<&charlist::despawn_character_list>());
  app.add_systems(engine::Update, engine::chain(engine::system<&charlist::keyboard_navigation>(),
                                                engine::system<&charlist::update_row_highlight>())
                                      .run_if(engine::in_state(LoginPhase::CharacterList)));
  app.add_observer<game_ui::modal::DialogButtonPressed>(charlist::on_charlist_dialog_button);
  app.add_observer<charlist::ConfirmCharacter>(charlist::on_confirm_character);
  app.add_systems(engine::Update, engine::system<&update::route_to_update_required>().run_if(
                                      engine::in_state(GameState::LoginScreen)));
  app.add_systems(engine::OnEnter(LoginPhase::UpdateRequired),
                  engine::system<&update::spawn_update_required>());
  app.add_systems(engine::OnExit(LoginPhase::UpdateRequired),
                  engine::system<&update::despawn_update_required>());
  app.add_observer<game_ui::modal::DialogButtonPressed>(update::on_update_required_button);
}

class ScreensApp : public test_support::AppHelpers<ScreensApp> {
 public:
  ScreensApp() {
    test_support::set_up(t).fixed_width_text().plugins(
        engine::InputPlugin{}, engine::assets::AssetPlugin{}, engine::ui::UiPlugin{});
    // The parts of the game's UI plugin that dialogs need.
    t.app().add_systems(engine::Startup, engine::system<&game_ui::assets::setup_game_ui_assets>());
    t.app().insert_resource(game_ui::modal::ModalOrder{0});
    t.app().add_systems(engine::Update, engine::system<&game_ui::modal::modal_keyboard>());
    t.app().init_state(GameState::LoadingAssets);
    add_login_rows(t.app());
    test_support::set_up(t).viewport(800, 600).first_frame();  // the UI assets are requested
  }

  std::optional<LoginPhase> phase() { return engine::current_state<LoginPhase>(world()); }

  engine::testing::TestApp t;
};

}  // namespace login_screens
