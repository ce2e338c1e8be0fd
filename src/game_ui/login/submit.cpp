// The sign-in request and what follows it: the check of the two fields, the
// login held back until the version check answers, the error dialogs of the
// sign-in road and their buttons.
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>
#include <engine/text/utf8.hpp>
#include <engine/ui/focus.hpp>

#include "game_ui/login/form.hpp"
#include "game_ui/login/state.hpp"
#include "network/login_systems.hpp"
#include "network/version_systems.hpp"

namespace game_ui::login::form {

namespace {

using engine::Entity;
using engine::World;
using engine::ui::InputFocus;
using engine::ui::TextInputValue;
using VersionKind = network::version::VersionCheck::Kind;

// The code points with the Unicode White_Space property.
constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

template <class Marker>
Entity single_entity(World& world) {
  auto found = world.query<Entity>(engine::With<Marker>{}).single();
  return found ? *found : Entity::null();
}

bool error_dialog_open(World& world) {
  return !world.query<Entity>(engine::With<LoginErrorModal>{}).empty();
}

void clear_focus(World& world) {
  if (auto focus = world.resource_mut<InputFocus>()) {
    if (focus->has()) focus.edit().clear();
  }
}

void open_error_dialog(World& world, std::string title, std::string message) {
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto order = world.resource_mut<modal::ModalOrder>();
  if (ui == nullptr || !order) return;
  engine::Commands& commands = world.commands();
  const Entity root = modal::ModalDialog::message(std::move(title), std::move(message), commands,
                                                  *ui, order.edit());
  commands.insert(root, LoginErrorModal{});
  // Nothing is typed while the dialog waits; Enter and Escape answer it.
  clear_focus(world);
}

// Written at once, like the network client's errors: the form reads it when
// its phase begins.
void leave_error_for_the_form(World& world, LoginErrorText error) {
  if (auto pending = world.resource_mut<PendingLoginError>()) {
    pending.edit().error = std::move(error);
  } else {
    world.insert_resource(PendingLoginError{std::move(error)});
  }
}

}  // namespace

bool is_blank(std::string_view text) {
  for (char32_t c : engine::text::decode_utf8_lossy(text))
    if (!is_white_space(c)) return false;
  return true;
}

void on_attempt_login(World& world, engine::On<AttemptLogin>&) {
  if (error_dialog_open(world)) return;
  auto email = world.query<const TextInputValue>(engine::With<EmailField>{}).single();
  auto password = world.query<const TextInputValue>(engine::With<PasswordField>{}).single();
  if (!email || !password) return;
  const std::string& email_text = email->text;
  const std::string& password_text = password->text;

  if (is_blank(email_text) || is_blank(password_text)) {
    open_error_dialog(world, "Login Error", "Please enter your email address and password.");
    return;
  }

  engine::Commands& commands = world.commands();
  // Kept exactly as typed: spaces may belong to the password.
  commands.insert_resource(DeferredLogin{email_text, password_text});
  const auto* check = world.resource<network::version::VersionCheck>();
  if (check != nullptr && check->kind == VersionKind::Unreachable)
    commands.trigger(network::version::CheckVersion{});
  engine::set_next_state(commands, LoginPhase::LoadingCharacters);
}

void resolve_deferred_login(World& world) {
  const auto* check = world.resource<network::version::VersionCheck>();
  if (check == nullptr || !world.has_resource<DeferredLogin>()) return;
  switch (check->kind) {
    case VersionKind::Pending: return;
    case VersionKind::Current: {
      // Taken out, not copied: the password is held in one place less.
      auto login = world.remove_resource<DeferredLogin>();
      world.commands().trigger(
          network::login::FetchCharacters{std::move(login->email), std::move(login->password)});
      return;
    }
    case VersionKind::Outdated:
      // The update-required dialog takes over; the login is never sent.
      world.remove_resource<DeferredLogin>();
      return;
    case VersionKind::Unreachable:
      leave_error_for_the_form(
          world, {"Connection Error", "Cannot reach the Velmoran site. Try again later."});
      engine::set_next_state(world.commands(), LoginPhase::EnterGame);
      world.remove_resource<DeferredLogin>();
      return;
  }
}

void show_pending_error(World& world) {
  auto pending = world.resource_mut<PendingLoginError>();
  if (!pending || !pending->error) return;
  LoginErrorText error = std::move(*pending.edit().error);
  pending.edit().error.reset();
  open_error_dialog(world, std::move(error.title), std::move(error.message));
}

void on_login_dialog_button(World& world, engine::On<modal::DialogButtonPressed>& event) {
  const Entity root = event->root;
  if (world.has<LoginErrorModal>(root)) {
    world.commands().despawn(root);
    const Entity email = single_entity<EmailField>(world);
    if (!email.is_null()) {
      if (auto focus = world.resource_mut<InputFocus>()) focus.edit().set(email);
    }
    return;
  }
  if (world.has<LoginForm>(root) && event->response == modal::DialogResponse::custom_of("login"))
    world.commands().trigger(AttemptLogin{});
}

}  // namespace game_ui::login::form
