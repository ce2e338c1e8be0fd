// The chat's input line: the field takes the keyboard only in chat mode; a
// submitted line is trimmed and sent to the active tab's target, Escape
// empties the field, and both leave chat mode. The field's length limit
// keeps every line the player can send within one frame of the protocol.
#pragma once

#include <cstddef>

#include <engine/ecs/message.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/text_input.hpp>

#include "game_ui/chat/events.hpp"

namespace game_ui::chat::input {

/// The bar around the chat field.
struct ChatInputBar {};
/// The chat's text field.
struct ChatInputField {};

/// Most code points of a chat line: at most four bytes each, so a line and
/// its target stay far below a frame's 65535-byte body.
inline constexpr std::size_t kMaxLineLength = 4096;

/// Turns the chat field's submits into `SubmitChatInput` (when not blank)
/// and `ExitChatMode`; other fields' submits are ignored.
struct OnTextInputSubmit {
  engine::MessageReader<engine::ui::TextInputSubmit> reader;
  void operator()(engine::World& world);
};

/// Escape in chat mode empties the field and leaves chat mode.
void keyboard_exit_chat_mode(engine::World& world);

/// After each change of `ChatMode`: enables and focuses the field in chat
/// mode, disables it and clears the focus otherwise.
void on_chat_mode_changed(engine::World& world);

/// Sends a typed line to the active tab's target; a private line is also
/// echoed in its tab.
void on_submit_chat_input(engine::World& world, engine::On<events::SubmitChatInput>& on);

/// `text` without Unicode white space at either end.
std::string trim_unicode_space(std::string_view text);

}  // namespace game_ui::chat::input
