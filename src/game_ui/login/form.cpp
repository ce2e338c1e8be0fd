/*
 * Builds the sign-in dialog, takes it down again, and moves keyboard focus and submits between its
 * two fields. Both inputs come from `spawn_text_field` and differ by the marker put on them and by
 * the settings a queued function applies once they exist. Labels and frames are spawned loose and
 * attached to the dialog's content at the end. Submits are only turned into `AttemptLogin` here;
 * the observer of that event finds the fields through the same markers.
 */
#include "game_ui/login/form.hpp"

#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>

#include "game_ui/style.hpp"

namespace game_ui::login::form {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

constexpr std::string_view kEmailPrompt = "name@example.com";

// Edits the resource just when the focus really moves, so that asking for the current holder does
// not mark it changed.
void set_focus(World& world, Entity entity) {
  if (auto focus = world.resource_mut<InputFocus>()) {
    if (!focus->is(entity)) focus.edit().set(entity);
  }
}

// The password's own text, caret and selection are never seen: the overlay
// draws bullets in their place. The field is also masked, so that copying
// or cutting from it can never put the password on the clipboard.
void apply_password_settings(TextInput& input) {
  input.color = Color::transparent();
  input.caret_color = Color::transparent();
  input.selection_color = Color::transparent();
  input.prompt.clear();
  input.masked = true;
}

// Used for the bullets on both sides of the caret, so the two halves match. The text starts empty
// and is filled as the password is typed.
UiText overlay_text(const assets::FontHandle& font) {
  return UiText{.text = {},
                .font = font,
                .size = 12,
                .weight = engine::text::FontWeight::Normal,
                .color = style::kBrightText,
                // One line, as long as the password: it scrolls with the input.
                .wrap = TextWrap::None};
}

// The overlay is laid over the input inside the same frame, which clips it.
UiTree password_overlay(const assets::FontHandle& font) {
  // Absolute placement keeps the overlay from taking space from the input. In the row, the caret
  // stands between the two bullet texts: with the caret after 3 of 8 characters there are 3
  // bullets, the caret, then 5. Every node ignores the pointer, so clicks reach the input beneath.
  return node({.position_type = PositionType::Absolute,
               .left = px(kOverlayLeft),
               .top = px(-2),
               .flex_direction = FlexDirection::Row,
               .align_items = AlignItems::Center},
              PasswordDisplay{}, Pickable::ignore())
      .children(node({}, overlay_text(font), PasswordBulletsPre{}, Pickable::ignore()),
                node({.width = px(2), .height = px(14)}, BackgroundColor{style::kBrightText},
                     PasswordCaret{}, Pickable::ignore())
                    .visibility(engine::Visibility::Hidden),
                node({}, overlay_text(font), PasswordBulletsPost{}, Pickable::ignore()));
}

// Gives the null entity unless exactly one entity carries the marker, so callers must test the
// result.
template <class Marker>
Entity single_entity(World& world) {
  auto found = world.query<Entity>(engine::With<Marker>{}).single();
  return found ? *found : Entity::null();
}

}  // namespace

TextField spawn_text_field(engine::Commands& commands, const assets::FontHandle& font) {
  // Filled in by `capture` while the tree is spawned, so it is valid only after the `spawn` call.
  // The frame's 3 px padding has to agree with `kOverlayLeft`, or the bullets no longer start
  // where the input's text does.
  Entity input;
  const Entity frame =
      spawn(commands, node({.width = pct(100),
                            .height = px(24),
                            .margin = {.bottom = px(8)},
                            .padding = Edges::all(px(3)),
                            .border = Edges::all(px(1)),
                            .overflow = {OverflowAxis::Clip, OverflowAxis::Clip}},
                           BackgroundColor{style::kFieldBackground}, style::sunken_bevel())
                          .children(node({.width = pct(100), .height = pct(100)},
                                         TextInput{.max_length = std::nullopt,
                                                   .font = font,
                                                   .size = 12,
                                                   .weight = engine::text::FontWeight::Normal,
                                                   .color = style::kBrightText})
                                        .capture(input)));
  return {frame, input};
}

Entity spawn_field_label(engine::Commands& commands, const assets::FontHandle& font,
                         std::string text) {
  return spawn(commands, node({.margin = {.bottom = px(3)}},
                              UiText{.text = std::move(text),
                                     .font = font,
                                     .size = 11,
                                     .weight = engine::text::FontWeight::Normal,
                                     .color = style::kLabelGrey}));
}

void spawn_login_form(World& world) {
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto order = world.resource_mut<modal::ModalOrder>();
  // Tested before anything is queued, so either the whole form is spawned or none of it.
  if (ui == nullptr || !order) return;
  engine::Commands& commands = world.commands();

  modal::ModalDialog dialog{.title = "Enter Game", .width = px(300), .buttons = {}};
  // `on_login_dialog_button` compares the response with this same "login" string; change both
  // together, or the button stops signing in.
  dialog.buttons.emplace_back(modal::DialogResponse::custom_of("login"), "Login");
  const modal::SpawnedDialog spawned = std::move(dialog).spawn(commands, *ui, order.edit());
  commands.insert(spawned.root, LoginForm{});

  const Entity email_label = spawn_field_label(commands, ui->font_bold, "Email");
  const TextField email = spawn_text_field(commands, ui->font_bold);
  commands.insert(email.input, EmailField{});
  // The input is still a queued spawn at this point, so its component cannot be edited directly.
  // The function runs after that spawn, carries just the entity's id, and does nothing if the
  // input is gone by then.
  commands.queue([input = email.input](World& w) {
    if (auto field = w.get_mut<TextInput>(input)) {
      field.edit().prompt = std::string(kEmailPrompt);
      field.edit().prompt_color = style::kLoginPrompt;
    }
  });

  const Entity password_label = spawn_field_label(commands, ui->font_bold, "Password");
  const TextField password = spawn_text_field(commands, ui->font_bold);
  commands.insert(password.input, PasswordField{});
  // `spawn_text_field` makes an input with readable text; the masking comes from this step alone,
  // so a password field must not be created without it.
  commands.queue([input = password.input](World& w) {
    if (auto field = w.get_mut<TextInput>(input)) apply_password_settings(field.edit());
  });
  spawn(commands, existing(password.frame).children(password_overlay(ui->font_bold)));
  // The order of the children is the order on screen, each label above its own field.
  spawn(commands, existing(spawned.content)
                      .children(existing(email_label), existing(email.frame),
                                existing(password_label), existing(password.frame)));

  // The id is reserved already, so the focus can name it before the spawn lands.
  set_focus(world, email.input);
}

void despawn_login_form(World& world) {
  engine::Commands& commands = world.commands();
  // Error dialogs have roots of their own, so despawning the form would not take them along.
  for (Entity e :
       world.query<Entity>(engine::Or<engine::With<LoginForm>, engine::With<LoginErrorModal>>{})
           .entities())
    commands.despawn(e);
  // The focus may still name an input that is about to be despawned.
  if (auto focus = world.resource_mut<InputFocus>()) {
    if (focus->has()) focus.edit().clear();
  }
}

void tab_switch_field(World& world) {
  const auto* input = world.resource<engine::InputState>();
  if (input == nullptr || !input->keys.just_pressed(engine::KeyCode::Tab)) return;
  // Otherwise Tab would put the focus back into a field behind the open error dialog, from which
  // `open_error_dialog` has just taken it.
  if (!world.query<Entity>(engine::With<LoginErrorModal>{}).empty()) return;
  const Entity email = single_entity<EmailField>(world);
  const Entity password = single_entity<PasswordField>(world);
  // During a frame in which the fields are not both there, the focus stays where it is.
  if (email.is_null() || password.is_null()) return;
  const auto* focus = world.resource<InputFocus>();
  set_focus(world, focus && focus->is(email) ? password : email);
}

// The same object has to be kept from run to run, since `reader` remembers how far it has read:
// two new submits give two triggers, and a run with no new message gives none.
void OnLoginFieldSubmit::operator()(World& world) {
  const auto* messages = world.resource<engine::Messages<TextInputSubmit>>();
  if (messages == nullptr) return;
  // The sender and text do not matter: in this phase the form's two inputs
  // are the only fields, and the sign-in reads both of them afresh.
  for (std::size_t n = reader.read(*messages).size(); n > 0; --n)
    world.commands().trigger(AttemptLogin{});
}

}  // namespace game_ui::login::form
