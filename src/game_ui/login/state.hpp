// What the sign-in screens share with the web requests behind them: the
// phase of the login screen and the one error waiting to be shown on the
// sign-in form. The web pollers write the error before they ask for the form,
// so the form always finds it when it opens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <engine/util/enum_format.hpp>

#include "core/game_state.hpp"

namespace game_ui::login {

/// The phase of the login screen; exists only under `GameState::LoginScreen`.
enum class LoginPhase : std::uint8_t {
  /// The sign-in form is shown.
  EnterGame,
  /// A sign-in waits for the version check and the web sign-in.
  LoadingCharacters,
  /// The character selection dialog is shown.
  CharacterList,
  /// A character was confirmed; its game token is awaited.
  EnteringGame,
  /// The update-required dialog is shown.
  UpdateRequired,
};

/// The phase to show once `LoginScreen` is entered; inserted at the end of a
/// game session, removed when the character list opens or `LoginScreen` is
/// left. While it exists the sign-in form does not open.
struct PendingLoginPhase {
  LoginPhase phase = LoginPhase::EnterGame;
};

/// Exists while the title backdrop is shown: in `LoginScreen` and `Connecting`.
enum class TitleScreen : std::uint8_t { Shown };

/// Exists while the login waits on someone else: the web sign-in, the game
/// token, or the game connection.
enum class LoginBusy : std::uint8_t { Busy };

constexpr std::optional<TitleScreen> compute_title_screen(core::GameState state) {
  if (state == core::GameState::LoginScreen || state == core::GameState::Connecting)
    return TitleScreen::Shown;
  return std::nullopt;
}

constexpr std::optional<LoginBusy> compute_login_busy(core::GameState state,
                                                      std::optional<LoginPhase> phase) {
  if (state == core::GameState::Connecting) return LoginBusy::Busy;
  if (phase == LoginPhase::LoadingCharacters || phase == LoginPhase::EnteringGame)
    return LoginBusy::Busy;
  return std::nullopt;
}

/// An error for the sign-in form's message dialog.
struct LoginErrorText {
  std::string title;
  std::string message;

  friend bool operator==(const LoginErrorText&, const LoginErrorText&) = default;
};

/// The error the sign-in form shows when it next opens, or nothing. Written
/// directly (not through a deferred command), replacing any earlier one.
struct PendingLoginError {
  std::optional<LoginErrorText> error;
};

}  // namespace game_ui::login

/// Debug form: the value's name.
template <>
struct fmt::formatter<game_ui::login::LoginPhase>
    : engine::EnumNameFormatter<game_ui::login::LoginPhase> {};
