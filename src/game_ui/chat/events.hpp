// The chat's events: the requests the rest of the client and the chat's own
// parts make of the model, and the notifications with which the model tells
// the panel what changed. All are triggered without a target entity, through
// the command queue, so the events an observer triggers run after it, in
// the order it issued them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <engine/core/draw_values.hpp>

#include "game_ui/chat/state.hpp"

namespace game_ui::chat::events {

/// Opens a tab, or activates it when its key is open already. A tab the
/// player did not ask for (a stranger's first private line) opens without
/// `activate`, so it neither takes the active tab's place nor is activated.
struct OpenChannel {
  state::ChannelConfig config;
  bool activate = true;
};

/// Closes a closable tab.
struct CloseChannel {
  state::ChannelKey key;
};

/// Makes a tab the active one; also the notification of that change.
struct ActivateChannel {
  state::ChannelKey key;
};

/// Appends a line to the tab of `key`, or to every open tab without one.
struct AppendChatMessage {
  std::string text;
  std::optional<std::string> speaker{};
  std::optional<engine::Color> color{};
  std::optional<state::ChannelKey> key{};
};

/// A line the player typed: trimmed, never empty.
struct SubmitChatInput {
  std::string text;
};

/// Gives the chat input the keyboard.
struct EnterChatMode {};

/// Takes the keyboard away from the chat input.
struct ExitChatMode {};

/// A tab was opened.
struct ChannelOpenedUi {};

/// A tab was closed.
struct ChannelClosedUi {};

/// The line `id` was appended to the tab of `key`.
struct MessageAppendedUi {
  std::uint64_t id = 0;
  state::ChannelKey key;
};

/// The line `id` was dropped from the tab of `key`.
struct MessageTrimmedUi {
  std::uint64_t id = 0;
  state::ChannelKey key;
};

}  // namespace game_ui::chat::events
