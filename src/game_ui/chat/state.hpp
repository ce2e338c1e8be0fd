// The chat's session state: whether the chat input has the keyboard, the
// two events that give it the keyboard and take it away, and the channels
// with their stored messages. While `ChatMode` is on, the player's key
// bindings are not acted on, so typed keys reach only the input field. The
// local channel is always the first and can never be closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <engine/render/types.hpp>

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

/// The kinds of chat tab.
enum class ChannelKind : std::uint8_t { Local, Channel, Private };

/// Which tab a message belongs to: a kind and, for server channels and
/// private conversations, an id.
struct ChannelKey {
  ChannelKind kind = ChannelKind::Local;
  std::uint16_t id = 0;
  friend bool operator==(const ChannelKey&, const ChannelKey&) = default;
};

/// Whether two keys name the same tab; there is only one local tab, so its
/// id does not count.
constexpr bool same_channel(ChannelKey a, ChannelKey b) {
  return a.kind == b.kind && (a.kind == ChannelKind::Local || a.id == b.id);
}

/// One stored message.
struct ChatMessage {
  /// "%H:%M" of the local time it arrived.
  std::string time;
  std::string author;
  std::string text;
  friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

/// One tab with its messages, oldest first.
struct ChatChannel {
  std::string name;
  engine::render::Color color;
  ChannelKey key;
  bool closable = false;
  std::vector<ChatMessage> messages;
  bool unread = false;
  friend bool operator==(const ChatChannel&, const ChatChannel&) = default;
};

/// The colour of the local tab's messages.
inline constexpr engine::render::Color kLocalColor{0.94f, 0.94f, 0.0f, 1.0f};

/// The tabs and the active one. The default is a fresh session's chat: the
/// local tab alone, empty and active.
struct ChatState {
  std::vector<ChatChannel> channels{ChatChannel{"Local", kLocalColor, {}, false, {}, false}};
  ChannelKey active{};
  /// The most messages a tab keeps.
  std::size_t max_messages = 500;
  friend bool operator==(const ChatState&, const ChatState&) = default;
};

}  // namespace game_ui::chat::state
