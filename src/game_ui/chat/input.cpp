/*
 * Carries a typed line from the text field to the server and moves the keyboard into and out of
 * that field. A submit is read from the message stream, trimmed and triggered as
 * `SubmitChatInput`, whose observer picks the target by the active tab and triggers `SendMessage`.
 * Submitting and Escape both ask for `ExitChatMode`; `ChatMode` itself is only read here, and a
 * separate system applies its changes to the field and the focus. The systems that touch the field
 * do so only when exactly one exists.
 */
#include "game_ui/chat/input.hpp"

#include <cstdint>
#include <vector>

#include <engine/input/input_state.hpp>
#include <engine/text/utf8.hpp>
#include <engine/ui/focus.hpp>

#include "game_ui/chat/state.hpp"
#include "network/messages/codec.hpp"
#include "network/systems.hpp"

namespace game_ui::chat::input {

namespace {

using engine::Entity;
using engine::World;

// Gives the null entity when there is no chat field and also when there are several; callers treat
// both alike.
Entity single_field(World& world) {
  auto found = world.query<Entity>(engine::With<ChatInputField>{}).single();
  return found ? *found : Entity::null();
}

/// Unicode's White_Space property.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

// Works on code points, not bytes, because white space such as U+3000 takes several bytes in
// UTF-8. White space inside the text stays.
std::string trim_unicode_space(std::string_view text) {
  const std::u32string points = engine::text::decode_utf8_lossy(text);
  // The half-open range from `first` to `last` shrinks from both ends. For " hi " it goes from
  // 0..4 to 1..3; for blanks alone `first` runs up to `last` and the result is empty.
  std::size_t first = 0;
  std::size_t last = points.size();
  while (first < last && is_unicode_space(points[first])) ++first;
  while (last > first && is_unicode_space(points[last - 1])) --last;
  std::string out;
  for (std::size_t i = first; i < last; ++i) engine::text::append_utf8(out, points[i]);
  return out;
}

void OnTextInputSubmit::operator()(World& world) {
  const auto* messages = world.resource<engine::Messages<engine::ui::TextInputSubmit>>();
  if (messages == nullptr) return;
  const Entity field = single_field(world);
  // Without one field this frame's submits are skipped, not saved for later.
  const auto submits = reader.read(*messages);
  if (field.is_null()) return;
  auto& commands = world.commands();
  // The line is queued before the exit, so it is handled while chat mode is still on. A blank
  // submit sends nothing but leaves chat mode all the same.
  for (const auto& submit : submits) {
    if (submit.entity != field) continue;
    std::string line = trim_unicode_space(submit.text);
    if (!line.empty()) commands.trigger(events::SubmitChatInput{std::move(line)});
    commands.trigger(events::ExitChatMode{});
  }
}

void keyboard_exit_chat_mode(World& world) {
  const auto* mode = world.resource<state::ChatMode>();
  const auto* input = world.resource<engine::InputState>();
  if (mode == nullptr || !mode->active || input == nullptr ||
      !input->keys.just_pressed(engine::KeyCode::Escape))
    return;
  const Entity field = single_field(world);
  if (!field.is_null()) {
    if (auto actions = world.get_mut<engine::ui::TextInputActions>(field)) {
      using Kind = engine::ui::TextInputAction::Kind;
      // The field is emptied through its own action queue, and the order matters: the delete
      // removes what the step before it selected.
      actions.edit().push(engine::ui::TextInputAction::of(Kind::SelectAll));
      actions.edit().push(engine::ui::TextInputAction::of(Kind::Delete));
    }
  }
  // Reached without a field too, so a missing one cannot keep the player in chat mode.
  world.commands().trigger(events::ExitChatMode{});
}

void on_chat_mode_changed(World& world) {
  if (!world.resource_changed<state::ChatMode>()) return;
  const bool active = world.res<state::ChatMode>().active;
  const Entity field = single_field(world);
  if (field.is_null()) return;
  if (auto text_input = world.get_mut<engine::ui::TextInput>(field)) {
    // The limit is set together with `enabled`, so a field switched on here has it before the
    // player types.
    text_input.edit().enabled = active;
    text_input.edit().max_length = kMaxLineLength;
  }
  auto focus = world.resource_mut<engine::ui::InputFocus>();
  if (!focus) return;
  if (active) {
    focus.edit().set(field);
  } else {
    focus.edit().clear();
  }
}

void on_submit_chat_input(World& world, engine::On<events::SubmitChatInput>& on) {
  namespace client = ::network::messages::client;
  using core::text::SayTarget;
  using ::network::systems::SendMessage;
  const auto& chat = world.res<state::ChatState>();
  const state::ChannelKey active = chat.active;
  auto& commands = world.commands();
  switch (active.kind) {
    case state::ChannelKind::Local:
      commands.trigger(SendMessage{client::Say{on->text, SayTarget{SayTarget::Local{}}}});
      return;
    case state::ChannelKind::Channel:
      commands.trigger(
          SendMessage{client::Say{on->text, SayTarget{SayTarget::Channel{active.id}}}});
      return;
    case state::ChannelKind::Private: {
      // In a private tab `id` is an index into `pm_names`, not a server channel. With two names, 0
      // and 1 are valid and 2 sends nothing.
      if (active.id >= chat.pm_names.size()) return;
      ::network::messages::ClientMessage say{
          client::Say{on->text, SayTarget{SayTarget::Player{chat.pm_names[active.id]}}}};
      // The partner's name came from the server and may be too long to
      // address in one frame. Such a line cannot go out (the codec says so
      // in the log), so it is not shown as said either.
      std::vector<std::uint8_t> frame;
      // A trial run: the bytes are thrown away and only success counts, since `SendMessage` takes
      // the message itself.
      if (!::network::messages::GameMessageCodec{}.encode(say, frame)) return;
      commands.trigger(SendMessage{std::move(say)});
      // The echo names its tab, so it lands there even if another tab becomes active before the
      // event runs.
      commands.trigger(events::AppendChatMessage{on->text, std::nullopt, std::nullopt, active});
      return;
    }
  }
}

}  // namespace game_ui::chat::input
