#include "game_ui/login/form.hpp"

#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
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

constexpr Color kTypedText{0.95f, 0.95f, 0.95f, 1};
constexpr Color kFieldBackground{0.098f, 0.102f, 0.106f, 1};
constexpr Color kFieldDarkEdge{0.145098f, 0.145098f, 0.145098f, 1};
constexpr Color kFieldLightEdge{0.4588235f, 0.4588235f, 0.4588235f, 1};
constexpr Color kPromptColor{1, 1, 1, 0.2f};
constexpr std::string_view kEmailPrompt = "name@example.com";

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

UiText overlay_text(const assets::FontHandle& font) {
  return UiText{.text = {},
                .font = font,
                .size = 12,
                .weight = engine::text::FontWeight::Normal,
                .color = kTypedText};
}

// The overlay is laid over the input inside the same frame, which clips it.
Entity spawn_password_overlay(engine::Commands& commands, const assets::FontHandle& font) {
  Node root;
  root.style.position_type = PositionType::Absolute;
  root.style.left = px(3);
  root.style.top = px(-2);
  root.style.flex_direction = FlexDirection::Row;
  root.style.align_items = AlignItems::Center;
  const Entity overlay = commands.spawn(std::move(root), PasswordDisplay{}, Pickable::ignore());

  const Entity before =
      commands.spawn(Node{}, overlay_text(font), PasswordBulletsPre{}, Pickable::ignore());
  Node caret_node;
  caret_node.style.width = px(2);
  caret_node.style.height = px(14);
  caret_node.visibility = engine::Visibility::Hidden;
  const Entity caret = commands.spawn(std::move(caret_node), BackgroundColor{kTypedText},
                                      PasswordCaret{}, Pickable::ignore());
  const Entity after =
      commands.spawn(Node{}, overlay_text(font), PasswordBulletsPost{}, Pickable::ignore());

  commands.add_child(overlay, before);
  commands.add_child(overlay, caret);
  commands.add_child(overlay, after);
  return overlay;
}

template <class Marker>
Entity single_entity(World& world) {
  auto found = world.query<Entity>(engine::With<Marker>{}).single();
  return found ? std::get<0>(*found) : Entity::null();
}

}  // namespace

TextField spawn_text_field(engine::Commands& commands, const assets::FontHandle& font) {
  Node frame_node;
  frame_node.style.width = pct(100);
  frame_node.style.height = px(24);
  frame_node.style.margin = {px(0), px(0), px(0), px(8)};
  frame_node.style.padding = Edges::all(px(3));
  frame_node.style.border = Edges::all(px(1));
  frame_node.style.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
  const Entity frame = commands.spawn(std::move(frame_node), BackgroundColor{kFieldBackground},
                                      BorderColor{.top = kFieldDarkEdge,
                                                  .right = kFieldLightEdge,
                                                  .bottom = kFieldLightEdge,
                                                  .left = kFieldDarkEdge});

  Node input_node;
  input_node.style.width = pct(100);
  input_node.style.height = pct(100);
  const Entity input =
      commands.spawn(std::move(input_node), TextInput{.max_length = std::nullopt,
                                                      .font = font,
                                                      .size = 12,
                                                      .weight = engine::text::FontWeight::Normal,
                                                      .color = kTypedText});
  commands.add_child(frame, input);
  return {frame, input};
}

Entity spawn_field_label(engine::Commands& commands, const assets::FontHandle& font,
                         std::string text) {
  Node label;
  label.style.margin = {px(0), px(0), px(0), px(3)};
  return commands.spawn(std::move(label), UiText{.text = std::move(text),
                                                 .font = font,
                                                 .size = 11,
                                                 .weight = engine::text::FontWeight::Normal,
                                                 .color = style::kLabelGrey});
}

void spawn_login_form(World& world) {
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto order = world.resource_mut<modal::ModalOrder>();
  if (ui == nullptr || !order) return;
  engine::Commands& commands = world.commands();

  modal::ModalDialog dialog{.title = "Enter Game", .width = px(300), .buttons = {}};
  dialog.buttons.emplace_back(modal::DialogResponse::custom_of("login"), "Login");
  const modal::SpawnedDialog spawned = std::move(dialog).spawn(commands, *ui, order.edit());
  commands.insert(spawned.root, LoginForm{});

  const Entity email_label = spawn_field_label(commands, ui->font_bold, "Email");
  const TextField email = spawn_text_field(commands, ui->font_bold);
  commands.insert(email.input, EmailField{});
  commands.queue([input = email.input](World& w) {
    if (auto field = w.get_mut<TextInput>(input)) {
      field.edit().prompt = std::string(kEmailPrompt);
      field.edit().prompt_color = kPromptColor;
    }
  });

  const Entity password_label = spawn_field_label(commands, ui->font_bold, "Password");
  const TextField password = spawn_text_field(commands, ui->font_bold);
  commands.insert(password.input, PasswordField{});
  commands.queue([input = password.input](World& w) {
    if (auto field = w.get_mut<TextInput>(input)) apply_password_settings(field.edit());
  });
  commands.add_child(password.frame, spawn_password_overlay(commands, ui->font_bold));

  for (Entity row : {email_label, email.frame, password_label, password.frame})
    commands.add_child(spawned.content, row);

  // The id is reserved already, so the focus can name it before the spawn lands.
  set_focus(world, email.input);
}

void despawn_login_form(World& world) {
  engine::Commands& commands = world.commands();
  for (Entity e :
       world.query<Entity>(engine::Or<engine::With<LoginForm>, engine::With<LoginErrorModal>>{})
           .entities())
    commands.despawn(e);
  if (auto focus = world.resource_mut<InputFocus>()) {
    if (focus->has()) focus.edit().clear();
  }
}

void tab_switch_field(World& world) {
  const auto* input = world.resource<engine::InputState>();
  if (input == nullptr || !input->keys.just_pressed(engine::KeyCode::Tab)) return;
  if (!world.query<Entity>(engine::With<LoginErrorModal>{}).empty()) return;
  const Entity email = single_entity<EmailField>(world);
  const Entity password = single_entity<PasswordField>(world);
  if (email.is_null() || password.is_null()) return;
  const auto* focus = world.resource<InputFocus>();
  set_focus(world, focus && focus->is(email) ? password : email);
}

void OnLoginFieldSubmit::operator()(World& world) {
  const auto* messages = world.resource<engine::Messages<TextInputSubmit>>();
  if (messages == nullptr) return;
  // The sender and text do not matter: in this phase the form's two inputs
  // are the only fields, and the sign-in reads both of them afresh.
  for (std::size_t n = reader.read(*messages).size(); n > 0; --n)
    world.commands().trigger(AttemptLogin{});
}

}  // namespace game_ui::login::form
