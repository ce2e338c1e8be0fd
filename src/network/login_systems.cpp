/*
 * Two event handlers each spawn a background request and store it as a resource; two pollers
 * return at once until that task has finished, then turn its outcome into a state change. The
 * CharacterList stored by the sign-in supplies the session token for the second request. Results,
 * state changes and task removal go through commands, while an error is written straight into the
 * world.
 */
#include "network/login_systems.hpp"

#include <optional>
#include <utility>

#include <engine/state/state.hpp>
#include <engine/tasks/task_pool.hpp>

#include "config.hpp"
#include "core/game_state.hpp"
#include "game_ui/login/state.hpp"
#include "network/systems.hpp"

namespace network::login {
namespace {

using game_ui::login::LoginPhase;

// Written at once, not deferred: the form reads it when its phase begins.
void leave_error_for_the_form(engine::World& world, LoginError error) {
  game_ui::login::LoginErrorText text{std::string(title(error)), std::string(message(error))};
  // An error still waiting is overwritten, so the form sees just the latest one.
  if (auto pending = world.resource_mut<game_ui::login::PendingLoginError>()) {
    pending.edit().error = std::move(text);
  } else {
    world.insert_resource(game_ui::login::PendingLoginError{std::move(text)});
  }
}

// The finished task's outcome, or `failure` when it ended without one.
template <class Running, class Value>
std::expected<Value, LoginError> take_outcome(engine::World& world, LoginError failure) {
  // The pollers call this after is_finished() turns true. An empty poll and a thrown exception
  // both fall through to the final return.
  try {
    if (auto outcome = world.resource_mut<Running>().bypass().task.poll())
      return std::move(*outcome);
  } catch (...) {
    // The task ended without an outcome: the same as a failed request.
  }
  return std::unexpected(failure);
}

}  // namespace

void on_fetch_characters(engine::World& world, engine::On<FetchCharacters>& event) {
  // The lambda holds its own copies of the URL, email and password, because the task may outlive
  // this event.
  auto task = engine::IoTaskPool::get().spawn(
      [site = world.res<config::ClientConfig>().site_url, email = event->email,
       password = event->password] { return auth_and_get_characters(site, email, password); });
  world.insert_resource(LoginTask{std::move(task)});
}

void pool_login_task(engine::World& world) {
  const auto* running = world.resource<LoginTask>();
  if (running == nullptr || !running->task.is_finished()) return;
  // The failure branch below reports Authentication without reading outcome.error(), so a missing
  // outcome and a refused request look alike to the form.
  auto outcome = take_outcome<LoginTask, CharacterList>(world, LoginError::Authentication);
  engine::Commands& commands = world.commands();
  if (outcome) {
    commands.insert_resource(std::move(*outcome));
    engine::set_next_state(commands, LoginPhase::CharacterList);
  } else {
    leave_error_for_the_form(world, LoginError::Authentication);
    engine::set_next_state(commands, LoginPhase::EnterGame);
  }
  // Removed on both paths; otherwise the next run would find the finished task and handle it
  // again.
  commands.remove_resource<LoginTask>();
}

void on_generate_game_token(engine::World& world, engine::On<GenerateLoginToken>& event) {
  const auto* list = world.resource<CharacterList>();
  if (list == nullptr) return;
  auto task = engine::IoTaskPool::get().spawn(
      [site = world.res<config::ClientConfig>().site_url, session_token = list->session_token,
       id = event->character_id] { return fetch_game_token(site, session_token, id); });
  world.insert_resource(GameTokenTask{std::move(task)});
}

void pool_generate_game_token(engine::World& world) {
  const auto* running = world.resource<GameTokenTask>();
  if (running == nullptr || !running->task.is_finished()) return;
  auto outcome = take_outcome<GameTokenTask, std::string>(world, LoginError::GameToken);
  engine::Commands& commands = world.commands();
  if (outcome) {
    // Stored before the state changes, so that connecting finds the token.
    commands.insert_resource(systems::LoginCredentials{std::move(*outcome)});
    // Success moves core::GameState, while failure moves LoginPhase, a separate state type.
    engine::set_next_state(commands, core::GameState::Connecting);
  } else {
    leave_error_for_the_form(world, LoginError::GameToken);
    engine::set_next_state(commands, LoginPhase::EnterGame);
  }
  commands.remove_resource<GameTokenTask>();
}

}  // namespace network::login
