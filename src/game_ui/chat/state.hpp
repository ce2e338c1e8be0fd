// Whether the chat input has the keyboard, and the two events that give it
// the keyboard and take it away. While `ChatMode` is on, the player's key
// bindings are not acted on, so typed keys reach only the input field.
#pragma once

namespace game_ui::chat::state {

/// True while the chat input has the keyboard.
struct ChatMode {
  bool active = false;
  friend bool operator==(const ChatMode&, const ChatMode&) = default;
};

/// Gives the chat input the keyboard.
struct EnterChatMode {};

/// Takes the keyboard away from the chat input.
struct ExitChatMode {};

}  // namespace game_ui::chat::state
