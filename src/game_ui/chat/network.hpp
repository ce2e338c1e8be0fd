// The chat's exchange with the game server: the server's lines reach their
// tabs (speech also floats over the speaker), look descriptions are logged in
// the local tab, the channel list feeds the channels dialog, and opening or
// closing a server channel's tab tells the server. The channel list is asked
// for each time the game is entered.
#pragma once

#include <engine/ecs/world.hpp>

#include "game_ui/chat/events.hpp"
#include "game_ui/style.hpp"
#include "network/events.hpp"

namespace game_ui::chat::network {

/// The colour of a look description in the local tab.
inline constexpr engine::Color kLookColor = style::kLookText;

/// Asks the server for its channel list (on entering the game).
void request_channels(engine::World& world);

void on_channel_list_received(engine::World& world,
                              engine::On<::network::events::ChannelListReceived>& on);
void on_private_chat_opened(engine::World& world,
                            engine::On<::network::events::PrivateChatOpened>& on);
void on_chat_message_received(engine::World& world,
                              engine::On<::network::events::ChatMessageReceived>& on);
void on_look_message_logged(engine::World& world,
                            engine::On<::network::events::ShowTextMessage>& on);
void on_open_channel_wire(engine::World& world, engine::On<events::OpenChannel>& on);
void on_close_channel_wire(engine::World& world, engine::On<events::CloseChannel>& on);

}  // namespace game_ui::chat::network
