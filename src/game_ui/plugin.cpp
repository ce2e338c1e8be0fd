#include "game_ui/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>

#include "core/game_state.hpp"
#include "game_ui/action_bar/plugin.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/button.hpp"
#include "game_ui/context_menu.hpp"
#include "game_ui/login/plugin.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/window/plugin.hpp"

namespace game_ui {

void GameUiPlugin::build(engine::App& app) {
  app.add_systems(engine::Startup, engine::system<&assets::setup_game_ui_assets>());
  app.insert_resource(modal::ModalOrder{0});

  // Dialogs and buttons serve the sign-in screens as well as the game.
  app.add_systems(engine::Update, engine::system<&modal::modal_keyboard>(),
                  engine::system<&button::panel_button_hover>());

  app.add_observer<engine::OnInsert<context_menu::ContextMenuRoot>>(context_menu::close_other_context_menus);
  app.add_systems(engine::Update, engine::group(engine::system<&context_menu::close_context_menus_on_escape>(),
                                                engine::system<&context_menu::keep_context_menus_on_screen>())
                                      .run_if(engine::in_state(core::GameState::InGame)));

  // The screens, in their fixed order. The text-input widget comes with the
  // framework's UI plugin, which the app adds before this one.
  app.add_plugins(window::UIWindowPlugin{}, login::LoginPlugin{}, action_bar::ActionBarPlugin{});
}

}  // namespace game_ui
