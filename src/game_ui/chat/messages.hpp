// The chat's message list: one row per line of the active tab, oldest at the
// top, kept in step with the model (a whole rebuild on activation, one row
// added or removed per line), and the scrolling: the wheel over the list, and
// the list following the newest line while the active tab is pinned. Only
// rows of the active tab exist; a row is named by its line's id and tab.
#pragma once

#include <cstdint>

#include <engine/ecs/world.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/panel.hpp"

namespace game_ui::chat::messages {

/// On each row: the line it shows.
struct ChatMessageNode {
  std::uint64_t id = 0;
  state::ChannelKey key;
};

/// The scroll position that shows the end of the list whatever its length;
/// the layout clamps it without writing it back.
inline constexpr float kScrollToEnd = 3.4028235e38f;
/// Logical pixels one wheel line moves the list.
inline constexpr float kWheelLine = 12.0f;
/// Nearer than this to the end, in logical pixels, the tab follows new lines.
inline constexpr float kPinnedDistance = 4.0f;

/// Spawns the row of `message` as the last child of `scroller`: the
/// "[HH:MM] " stamp, the speaker when there is one, and the text, in the
/// line's own colour or else the tab's.
void spawn_message_row(engine::Commands& commands, engine::Entity scroller,
                       const state::StoredMessage& message, state::ChannelKind kind,
                       std::uint16_t id, engine::Color tab_color, const assets::FontHandle& font);

void on_activate_channel_render(engine::World& world, engine::On<events::ActivateChannel>& on);
void on_message_appended_ui_render(engine::World& world, engine::On<events::MessageAppendedUi>& on);
void on_message_trimmed_ui_render(engine::World& world, engine::On<events::MessageTrimmedUi>& on);

/// Update: scrolls by the wheel while the pointer is over the list, then
/// pins the active tab when the list rests at its end.
void track_scroll_pinning(engine::World& world);

}  // namespace game_ui::chat::messages
