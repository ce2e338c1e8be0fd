// The frame loop's side of the sign-in and of the game token: each request
// runs on a background task whose outcome a poller picks up once finished,
// never waiting. Success moves the login screen on; every failure leaves one
// fixed error for the sign-in form and sends the player back to it. The
// password and both tokens live only in the event, the task and the request.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include <engine/ecs/world.hpp>
#include <engine/tasks/task.hpp>

#include "network/login.hpp"

namespace network::login {

/// Signs in with the address and password the player typed.
struct FetchCharacters {
  std::string email;
  std::string password;
};

/// The running sign-in; present until `pool_login_task` takes its outcome.
struct LoginTask {
  engine::Task<std::expected<CharacterList, LoginError>> task;
};

/// Asks the web site for the game token of the chosen character.
struct GenerateLoginToken {
  std::uint32_t character_id = 0;
};

/// The running token request; present until `pool_generate_game_token` takes
/// its outcome.
struct GameTokenTask {
  engine::Task<std::expected<std::string, LoginError>> task;
};

/// Starts the sign-in task, replacing (and so forgetting) one that runs.
void on_fetch_characters(engine::World& world, engine::On<FetchCharacters>& event);

/// On success stores `CharacterList` and asks for the character list; on
/// failure leaves the error for the form and asks for it.
void pool_login_task(engine::World& world);

/// Starts the token task with the session token of `CharacterList`; does
/// nothing without a character list.
void on_generate_game_token(engine::World& world, engine::On<GenerateLoginToken>& event);

/// On success stores `LoginCredentials` and asks for `Connecting`; on failure
/// leaves the error for the form and asks for it.
void pool_generate_game_token(engine::World& world);

}  // namespace network::login
