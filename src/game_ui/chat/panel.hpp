// The chat panel's parts that the in-game screen builds and the chat fills:
// the markers of its nodes, and the builders of one tab button, of the tab
// strip's buttons and of one message row. The builders only queue commands
// and leave parenting to the caller, except where they are given a parent.
#pragma once

#include <string>

#include <engine/ecs/world.hpp>
#include <engine/render/types.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/chat/state.hpp"

namespace game_ui::chat::panel {

/// The chat panel.
struct ChatRoot {};
/// The strip above the messages: the tabs and the tab buttons.
struct TabStripRoot {};
/// The row of tabs.
struct TabsRow {};
/// The buttons at the strip's right end.
struct ChannelButtons {};
/// The scrolling view of the active tab's messages.
struct MessagePanel {};
/// The list of message rows inside the view.
struct MessageScroller {};
/// The bar around the input field.
struct ChatInputBar {};
/// The text field the player types into.
struct ChatInputField {};

/// On a tab button: the tab it stands for.
struct ChatTab {
  state::ChannelKey key;
};

/// Spawns one unparented tab button for the channel `key` labelled `name`.
engine::Entity spawn_tab_entity(engine::Commands& commands, state::ChannelKind kind, std::uint16_t id,
                                const std::string& name, bool is_active, bool is_unread,
                                const assets::GameUiAssets& ui);

/// Spawns the strip's buttons under `buttons`: the close button when the
/// active tab may be closed, then the channels button.
void add_channel_buttons(engine::Entity buttons, engine::Commands& commands, const state::ChatState& chat,
                         const assets::GameUiAssets& ui);

/// Spawns the row of `message` as the last child of `list`.
void spawn_message_row(engine::Commands& commands, engine::Entity list, const state::ChatMessage& message,
                       state::ChannelKind kind, std::uint16_t id, engine::render::Color color,
                       const assets::GameUiAssets& ui);

}  // namespace game_ui::chat::panel
