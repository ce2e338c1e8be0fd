// The sign-in form: the "Enter Game" dialog with its e-mail and password
// inputs, the masking overlay that stands in for the password's text, the
// sign-in request and the login waiting for the version check. The typed
// address and password live only in the inputs, in `DeferredLogin` and in
// the `FetchCharacters` handed to the network client; nothing here logs or
// stores them elsewhere, and the password input never reaches the clipboard.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <engine/ecs/message.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/modal.hpp"

namespace game_ui::login::form {

/// The player asked to sign in (Enter in a field, or the "Login" button).
struct AttemptLogin {};

/// On the root of the sign-in dialog.
struct LoginForm {};
/// On the e-mail text input.
struct EmailField {};
/// On the password text input, whose own text, caret and selection are
/// drawn fully transparent.
struct PasswordField {};
/// On the root of every login error dialog; while one is open, Tab and
/// sign-in requests are ignored.
struct LoginErrorModal {};

/// On the root of the masking overlay over the password input.
struct PasswordDisplay {};
/// Logical pixels from the password frame's padding edge to the overlay,
/// where the input's own text begins; the overlay moves left from there by
/// the input's scroll.
inline constexpr float kOverlayLeft = 3;
/// The overlay's bullets for the characters before the input's caret.
struct PasswordBulletsPre {};
/// The overlay's own caret.
struct PasswordCaret {};
/// The overlay's bullets for the characters after the input's caret.
struct PasswordBulletsPost {};

/// The typed address and password, exactly as typed, waiting for the version
/// check; present from a valid sign-in request until the check has answered.
struct DeferredLogin {
  std::string email;
  std::string password;
};

/// The nodes `spawn_text_field` builds.
struct TextField {
  /// The bordered frame; not attached to a parent.
  engine::Entity frame;
  /// The text input inside it.
  engine::Entity input;
};

/// A sunken field frame, 24 px high and as wide as its parent, holding an
/// empty text input in `font` at size 12 that keeps its text on Enter.
TextField spawn_text_field(engine::Commands& commands, const assets::FontHandle& font);

/// A grey label of size 11 with 3 px below it; not attached to a parent.
engine::Entity spawn_field_label(engine::Commands& commands, const assets::FontHandle& font,
                                 std::string text);

/// OnEnter(EnterGame): spawns the dialog with both fields and the password's
/// masking overlay, and gives the keyboard focus to the e-mail input.
void spawn_login_form(engine::World& world);

/// OnExit(EnterGame): despawns the form and every login error dialog and
/// clears the keyboard focus.
void despawn_login_form(engine::World& world);

/// Update: Tab (with any modifier) moves the focus from the e-mail input to
/// the password input, and from anywhere else to the e-mail input.
void tab_switch_field(engine::World& world);

/// Update system with its own read position over the text inputs' submit
/// messages: one `AttemptLogin` per message not yet read.
struct OnLoginFieldSubmit {
  engine::MessageReader<engine::ui::TextInputSubmit> reader;
  void operator()(engine::World& world);
};

/// Update: rebuilds the masking overlay from the password input's text and
/// caret, and blinks the overlay's caret while the input has the focus.
void update_password_display(engine::World& world);

/// Makes `text` hold `count` bullets; leaves it untouched when it already
/// holds that many characters, so an unchanged count marks nothing.
void set_bullets(engine::Mut<engine::ui::UiText> text, std::size_t count);

/// The characters (Unicode scalar values) of `text` before the byte offset
/// `caret`; a caret past the end or inside a character counts them all.
std::size_t chars_before_caret(std::string_view text, std::size_t caret);

/// Whether the overlay's caret is in the shown half of its blink at
/// `elapsed` seconds; a blink interval that is not positive never blinks.
bool caret_blink_on(float elapsed, float interval);

/// Whether `text` is empty or holds only Unicode white space.
bool is_blank(std::string_view text);

/// Observer of `AttemptLogin`: with both fields filled, stores `DeferredLogin`,
/// asks for a new version check when the last one failed, and moves to
/// `LoadingCharacters`; with a field empty, opens the "Login Error" dialog.
void on_attempt_login(engine::World& world, engine::On<AttemptLogin>& event);

/// Update, while `DeferredLogin` exists: hands the login to the network
/// client once the client is known to be current, drops it when outdated,
/// and returns to the form with an error when the site cannot be reached.
void resolve_deferred_login(engine::World& world);

/// OnEnter(EnterGame), after the form: shows the error waiting in
/// `PendingLoginError` as a message dialog and empties it.
void show_pending_error(engine::World& world);

/// Observer of `DialogButtonPressed`: any button of a login error dialog
/// closes it and gives the focus back to the e-mail input; the form's
/// "Login" asks to sign in.
void on_login_dialog_button(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

}  // namespace game_ui::login::form
