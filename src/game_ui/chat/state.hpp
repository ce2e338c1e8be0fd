// The chat's model: the open tabs with their last lines, the server's channel
// list, the private partners met this session, the active tab, and whether
// the chat input has the keyboard. The local tab is always first and never
// closes; a line id is unique within its tab and never reused; `active`
// always names an open tab; at most `max_private_tabs` private tabs are open. The panel only reads
// this; the observers here are the only writers apart from the list's pinning.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <engine/core/draw_values.hpp>
#include <engine/ecs/world.hpp>

#include "game_ui/style.hpp"

namespace game_ui::chat::events {
struct OpenChannel;
struct CloseChannel;
struct ActivateChannel;
struct AppendChatMessage;
struct EnterChatMode;
struct ExitChatMode;
}  // namespace game_ui::chat::events

namespace game_ui::chat::state {

/// The kinds of tab, with their numbers.
enum class ChannelKind : std::uint16_t { Local = 0, Channel = 1, Private = 2 };

/// Which tab: the local one, a server channel by its id, or a private
/// conversation by its index into `ChatState::pm_names`.
struct ChannelKey {
  ChannelKind kind = ChannelKind::Local;
  std::uint16_t id = 0;

  static constexpr ChannelKey local() { return {}; }
  static constexpr ChannelKey channel(std::uint16_t id) { return {ChannelKind::Channel, id}; }
  static constexpr ChannelKey private_chat(std::uint16_t index) {
    return {ChannelKind::Private, index};
  }

  /// There is one local tab, so its id does not count.
  friend constexpr bool operator==(ChannelKey a, ChannelKey b) {
    return a.kind == b.kind && (a.kind == ChannelKind::Local || a.id == b.id);
  }
};

/// The colour of every tab the chat opens.
inline constexpr engine::Color kTabColor = style::kChannelText;

/// A tab's description; also what `OpenChannel` carries and what the
/// channels dialog offers.
struct ChannelConfig {
  std::string name;
  engine::Color color = kTabColor;
  ChannelKey key;
  bool closable = false;
  friend bool operator==(const ChannelConfig&, const ChannelConfig&) = default;
};

/// When a line arrived, with the local UTC offset in force then.
struct ArrivalTime {
  std::chrono::system_clock::time_point utc;
  std::chrono::seconds offset{0};

  /// The system clock now, with the local offset.
  static ArrivalTime now();
  /// "HH:MM" of the local time.
  std::string clock_text() const;

  friend bool operator==(const ArrivalTime&, const ArrivalTime&) = default;
};

/// One line of a tab.
struct StoredMessage {
  std::string text;
  std::optional<std::string> speaker;
  /// Absent: shown in its tab's colour.
  std::optional<engine::Color> color;
  ChannelKey key;
  ArrivalTime time;
  std::uint64_t id = 0;

  friend bool operator==(const StoredMessage&, const StoredMessage&) = default;
};

/// One open tab.
struct Channel {
  ChannelConfig config;
  std::deque<StoredMessage> messages;
  std::uint64_t next_id = 0;
  bool unread = false;
  /// The list follows the newest line.
  bool pinned = true;

  friend bool operator==(const Channel&, const Channel&) = default;
};

/// Most private tabs open at once: far more conversations than a player
/// holds, so only a server that makes up partners reaches it. A new one past
/// it takes the place of the oldest private tab with unread lines (else of
/// the oldest), never of the active tab, so that the strip and what it
/// costs stay those of a few tabs.
inline constexpr std::size_t kMaxPrivateTabs = 32;

/// The tabs in strip order and what the chat knows of the session.
struct ChatState {
  std::vector<Channel> channels{
      Channel{ChannelConfig{"Local", kTabColor, ChannelKey::local(), false}, {}, 0, false, true}};
  std::vector<ChannelConfig> available;
  /// Private partners in order of first appearance; never shrinks in a session.
  std::vector<std::string> pm_names;
  std::uint64_t max_messages = 500;
  /// Most private tabs open at once.
  std::size_t max_private_tabs = kMaxPrivateTabs;
  ChannelKey active = ChannelKey::local();
  /// The bound on private tabs has made one give way this session (and was
  /// logged once).
  bool private_tabs_bounded = false;

  /// The tab with `key`, or null.
  Channel* find(ChannelKey key);
  const Channel* find(ChannelKey key) const;

  /// The index of `name` among the partners, matched with ASCII letters
  /// folded, appending it when new. Nothing when the name is new and a
  /// 16-bit index can no longer address it.
  std::optional<std::uint16_t> pm_tab(std::string_view name);

  friend bool operator==(const ChatState&, const ChatState&) = default;
};

/// True while the chat input has the keyboard.
struct ChatMode {
  bool active = false;
  friend bool operator==(const ChatMode&, const ChatMode&) = default;
};

void on_open_channel(engine::World& world, engine::On<events::OpenChannel>& on);
void on_close_channel(engine::World& world, engine::On<events::CloseChannel>& on);
void on_activate_channel(engine::World& world, engine::On<events::ActivateChannel>& on);
void on_append_chat_message(engine::World& world, engine::On<events::AppendChatMessage>& on);
void on_enter_chat_mode(engine::World& world, engine::On<events::EnterChatMode>& on);
void on_exit_chat_mode(engine::World& world, engine::On<events::ExitChatMode>& on);

}  // namespace game_ui::chat::state
