/*
 * Wires the login screens into the app and handles the three events that lead back to them. A
 * refused login or a lost link while connecting leaves an error in `PendingLoginError` and returns
 * to the sign-in form, while an ended session leaves a `PendingLoginPhase` and returns to the
 * character list. In both cases the resource is set ahead of the state request, because systems
 * that run on entering the screen read it. The pending phase has two readers: one requests that
 * phase, and the form's run condition keeps the form closed.
 */
#include "game_ui/login/plugin.hpp"

#include <string>
#include <utility>

#include <engine/app/app.hpp>
#include <engine/app/condition.hpp>
#include <engine/core/schedule_label.hpp>
#include <engine/state/state.hpp>

#include "core/game_state.hpp"
#include "game_ui/login/charlist.hpp"
#include "game_ui/login/form.hpp"
#include "game_ui/login/state.hpp"
#include "game_ui/login/title.hpp"
#include "game_ui/login/update_required.hpp"
#include "game_ui/modal.hpp"
#include "logging.hpp"

namespace game_ui::login {

namespace {

using core::GameState;
using engine::World;

constexpr std::string_view kTarget = "game_ui::login";

// Only a login that is still connecting goes back to the form: in the game
// the HUD handles a lost link, and on the login screen no link exists.
void back_to_form_from_connecting(World& world, std::string title, std::string message) {
  if (engine::current_state<GameState>(world) != GameState::Connecting) return;
  LoginErrorText error{std::move(title), std::move(message)};
  if (auto pending = world.resource_mut<PendingLoginError>()) {
    // Written directly, while the state change below is only requested, so the error is in place
    // before `show_pending_error` looks for it. A second failure before then replaces the first.
    pending.edit().error = std::move(error);
  } else {
    world.insert_resource(PendingLoginError{std::move(error)});
  }
  engine::set_next_state(world.commands(), GameState::LoginScreen);
}

}  // namespace

// Leaves the resource in place because the run condition on the form's OnEnter systems still has
// to see it.
void apply_pending_login_phase(World& world) {
  if (const auto* pending = world.resource<PendingLoginPhase>())
    engine::set_next_state(world.commands(), pending->phase);
}

// A phase left behind would keep the form closed on the next visit to the login screen.
void clear_pending_login_phase(World& world) {
  world.commands().remove_resource<PendingLoginPhase>();
}

void on_login_error(World& world, engine::On<network::events::LoginError>&) {
  back_to_form_from_connecting(world, "Login Failed",
                               "Your character could not be logged in. Please try again.");
}

void on_connection_lost(World& world, engine::On<network::events::ConnectionLost>&) {
  back_to_form_from_connecting(world, "Connection Error", "Cannot connect to the game server.");
}

void on_end_game_session(World& world, engine::On<core::session::EndGameSession>& event) {
  logging::logger(kTarget)->info("session ended: {}", event->reason);
  engine::Commands& commands = world.commands();
  // Before the state request, so the phase is pending when LoginScreen begins.
  commands.insert_resource(PendingLoginPhase{LoginPhase::CharacterList});
  // Requested from whatever state the game is in, unlike the two handlers above, which act only
  // while connecting.
  engine::set_next_state(commands, GameState::LoginScreen);
}

void LoginPlugin::build(engine::App& app) {
  using engine::OnEnter;
  using engine::OnExit;
  using engine::system;
  using engine::Update;
  namespace form = login::form;
  namespace title = login::title;
  namespace charlist = login::charlist;
  namespace update = login::update_required;

  // `LoginPhase` exists only under `LoginScreen` and starts at `EnterGame`, so any other phase has
  // to be requested after the screen is entered.
  app.add_sub_state<LoginPhase>(GameState::LoginScreen, LoginPhase::EnterGame);
  // After the sub-state: the busy state is computed from it.
  app.add_plugins(title::TitleScreenPlugin{});
  // Keeps an error that was stored before this plugin was built.
  app.world().insert_resource_if_absent(PendingLoginError{});
  app.add_systems(OnEnter(GameState::LoginScreen), system<&apply_pending_login_phase>());
  app.add_systems(OnExit(GameState::LoginScreen), system<&clear_pending_login_phase>());

  // The pending phase covers the one pass in which EnterGame exists on the
  // way back from a game.
  app.add_systems(
      OnEnter(LoginPhase::EnterGame),
      engine::chain(system<&form::spawn_login_form>(), system<&form::show_pending_error>())
          .run_if(engine::not_(engine::resource_exists<PendingLoginPhase>())));
  // Has no run condition, so it also runs when a pending phase kept the form from being spawned
  // and must cope with finding none.
  app.add_systems(OnExit(LoginPhase::EnterGame), system<&form::despawn_login_form>());
  app.add_systems(
      Update, system<&form::tab_switch_field>().run_if(engine::in_state(LoginPhase::EnterGame)),
      // After the dialogs' keys: the Enter that opens an error
      // dialog must not also answer it in the same frame.
      engine::SystemConfigs(form::OnLoginFieldSubmit{})
          .named("game_ui::login::form::on_login_field_submit")
          .after(&modal::modal_keyboard)
          .run_if(engine::in_state(LoginPhase::EnterGame)),
      system<&form::update_password_display>().run_if(engine::in_state(LoginPhase::EnterGame)));
  // Observers are not tied to a phase, and three of them listen for this event. The form's handler
  // therefore checks the markers on the dialog's root before it acts.
  app.add_observer<modal::DialogButtonPressed>(form::on_login_dialog_button);
  app.add_observer<form::AttemptLogin>(form::on_attempt_login);

  app.add_systems(OnEnter(LoginPhase::CharacterList), system<&charlist::spawn_character_list>());
  app.add_systems(OnExit(LoginPhase::CharacterList), system<&charlist::despawn_character_list>());
  // Chained so that the highlight is updated after the keys have been handled in the same frame.
  app.add_systems(Update, engine::chain(system<&charlist::keyboard_navigation>(),
                                        system<&charlist::update_row_highlight>())
                              .run_if(engine::in_state(LoginPhase::CharacterList)));
  app.add_observer<modal::DialogButtonPressed>(charlist::on_charlist_dialog_button);
  app.add_observer<charlist::ConfirmCharacter>(charlist::on_confirm_character);

  // The deferred login is resolved by the presence of its resource, not by phase:
  // `on_attempt_login` inserts it and the resolver removes it on every answer but `Pending`, which
  // ends the polling.
  app.add_systems(
      Update,
      system<&update::route_to_update_required>().run_if(engine::in_state(GameState::LoginScreen)),
      system<&form::resolve_deferred_login>().run_if(
          engine::resource_exists<form::DeferredLogin>()));
  app.add_systems(OnEnter(LoginPhase::UpdateRequired), system<&update::spawn_update_required>());
  app.add_systems(OnExit(LoginPhase::UpdateRequired), system<&update::despawn_update_required>());
  app.add_observer<modal::DialogButtonPressed>(update::on_update_required_button);

  // These stay registered in every game state, so the handlers themselves decide whether an event
  // matters.
  app.add_observer<network::events::LoginError>(on_login_error);
  app.add_observer<network::events::ConnectionLost>(on_connection_lost);
  app.add_observer<core::session::EndGameSession>(on_end_game_session);
}

}  // namespace game_ui::login
