#include "game_ui/plugin.hpp"

#include <chrono>

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>
#include <engine/ui/plugin.hpp>

#include "core/game_state.hpp"
#include "core/session.hpp"
#include "game_ui/action_bar/plugin.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/button.hpp"
#include "game_ui/button_row.hpp"
#include "game_ui/chat/plugin.hpp"
#include "game_ui/context_menu.hpp"
#include "game_ui/cooldown.hpp"
#include "game_ui/death.hpp"
#include "game_ui/disconnect.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/login/plugin.hpp"
#include "game_ui/main_ui.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/outdated.hpp"
#include "game_ui/readouts.hpp"
#include "game_ui/session.hpp"
#include "game_ui/settings/plugin.hpp"
#include "game_ui/shop/plugin.hpp"
#include "game_ui/skills/plugin.hpp"
#include "game_ui/status_bar.hpp"
#include "game_ui/toppanel.hpp"
#include "game_ui/window/plugin.hpp"

namespace game_ui {

void GameUiPlugin::build(engine::App& app) {
  using core::GameState;
  using engine::system;
  // One gate for every in-game system of the interface, whatever its schedule.
  for (auto schedule : {engine::Update, engine::PostUpdate})
    app.configure_sets(schedule,
                       engine::SetConfig(InGameSet{}).run_if(engine::in_state(GameState::InGame)));

  // The screens and windows, in their fixed order. The text-input widget
  // comes with the framework's UI plugin, which the app adds before this one.
  app.add_plugins(window::UIWindowPlugin{}, chat::ChatPlugin{}, login::LoginPlugin{},
                  skills::SkillsPlugin{}, shop::ShopPlugin{}, action_bar::ActionBarPlugin{},
                  settings::SettingsPlugin{});

  // The screen first, then the windows of its right dock; the button row
  // comes last in that dock.
  app.add_systems(
      engine::OnEnter(GameState::InGame), system<&spawn_main_ui>().in_set(MainUiSet{}),
      system<&button_row::spawn_button_row>().after(MainUiSet{}).after(RightDockWindowsSet{}));
  app.add_systems(engine::Startup, system<&assets::setup_game_ui_assets>(),
                  system<&cooldown::setup_cooldown_assets>(),
                  system<&status_bar::setup_status_assets>());
  app.add_systems(engine::Update, system<&toppanel::update_bar>().in_set(InGameSet{}));
  // Sweeps and timer texts are laid out in the frame they are written.
  app.add_systems(engine::PostUpdate,
                  system<&cooldown::update_cooldown_overlays>()
                      .before(engine::ui::UiSet::Content)
                      .in_set(InGameSet{}),
                  system<&status_bar::update_status_icons>()
                      .before(engine::EngineSet::UiLayout)
                      .in_set(InGameSet{}));
  app.add_systems(engine::Update,
                  system<&game_overlay::update_viewport_size>().in_set(InGameSet{}));
  // The readouts tick in every state; outside the game they find no text.
  app.add_systems(engine::Update,
                  system<&update_ping>().run_if(engine::on_timer(std::chrono::seconds(1))),
                  system<&update_fps>().run_if(engine::on_timer(std::chrono::milliseconds(500))),
                  system<&apply_overlay_text_settings>().run_if(
                      engine::resource_changed<settings::state::Settings>()));

  app.insert_resource(modal::ModalOrder{0});
  // Dialogs and buttons serve the sign-in screens as well as the game.
  app.add_systems(engine::Update, engine::group(system<&modal::modal_keyboard>(),
                                                system<&button::panel_button_hover>()));
  app.add_observer<engine::OnInsert<context_menu::ContextMenuRoot>>(
      context_menu::close_other_context_menus);
  app.add_systems(engine::Update,
                  engine::group(system<&context_menu::close_context_menus_on_escape>(),
                                system<&context_menu::keep_context_menus_on_screen>())
                      .in_set(InGameSet{}));

  app.add_systems(engine::OnExit(GameState::InGame),
                  system<&session::cleanup_session>().in_set(core::session::SessionCleanup{}));
  app.add_observer<network::events::ClientOutdated>(outdated::on_client_outdated);
  app.add_observer<modal::DialogButtonPressed>(outdated::on_dismiss);
  app.add_observer<network::events::ConnectionLost>(disconnect::on_connection_lost);
  app.add_observer<modal::DialogButtonPressed>(disconnect::on_dismiss);
  app.add_observer<network::events::PlayerDied>(death::on_player_died);
  app.add_observer<modal::DialogButtonPressed>(death::on_dismiss);
}

}  // namespace game_ui
