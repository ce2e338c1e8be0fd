// The plugin of the login road: the login phase under `LoginScreen`, the
// error and pending phase the screens hand each other, the sign-in form and
// the roads back from a refused login, a lost connection or an ended game.
// Every phase change is a deferred request: a return from a game sets its
// pending phase before `LoginScreen` is entered, so the form never opens.
#pragma once

#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>

#include "core/session.hpp"
#include "network/events.hpp"

namespace game_ui::login {

/// Registers the login screens, their states and their observers.
class LoginPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

/// OnEnter(LoginScreen): asks for the phase `PendingLoginPhase` holds, if any;
/// the resource stays.
void apply_pending_login_phase(engine::World& world);

/// OnExit(LoginScreen): removes a leftover `PendingLoginPhase`.
void clear_pending_login_phase(engine::World& world);

/// Observer of `LoginError`: while connecting, back to the form with
/// "Login Failed".
void on_login_error(engine::World& world, engine::On<network::events::LoginError>& event);

/// Observer of `ConnectionLost`: while connecting, back to the form with
/// "Connection Error".
void on_connection_lost(engine::World& world, engine::On<network::events::ConnectionLost>& event);

/// Observer of `EndGameSession`: back to the login screen with the character
/// list pending, so the form does not open.
void on_end_game_session(engine::World& world, engine::On<core::session::EndGameSession>& event);

}  // namespace game_ui::login
