// The "Channels" dialog: the server's channels the player has not opened, a
// click on one opens it, and a name field asks the server for a private
// conversation. The list is a snapshot taken at opening; at most one such
// dialog exists, and it keeps no state beyond its nodes.
#pragma once

#include <cstddef>

#include <engine/ecs/world.hpp>

#include "game_ui/modal.hpp"

namespace game_ui::chat::channels_dialog {

/// Asks for the dialog.
struct OpenChannelsDialog {};
/// On the dialog's root.
struct ChannelsDialog {};
/// On the dialog's name field.
struct PrivateNameField {};

/// Most code points of a private partner's name: the request stays far below
/// a frame's 65535-byte body.
inline constexpr std::size_t kMaxNameLength = 64;

void on_open_channels_dialog(engine::World& world, engine::On<OpenChannelsDialog>& on);
void on_channels_dialog_button(engine::World& world, engine::On<modal::DialogButtonPressed>& on);

}  // namespace game_ui::chat::channels_dialog
