#include "game_ui/chat/plugin.hpp"

#include <engine/app/app.hpp>

namespace game_ui::chat {

void on_enter_chat_mode(engine::World& world, engine::On<state::EnterChatMode>&) {
  if (auto mode = world.resource_mut<state::ChatMode>()) mode.set_if_neq(state::ChatMode{true});
}

void on_exit_chat_mode(engine::World& world, engine::On<state::ExitChatMode>&) {
  if (auto mode = world.resource_mut<state::ChatMode>()) mode.set_if_neq(state::ChatMode{false});
}

void ChatPlugin::build(engine::App& app) {
  app.init_resource<state::ChatState>();
  app.init_resource<state::ChatMode>();
  app.add_observer<state::EnterChatMode>(on_enter_chat_mode);
  app.add_observer<state::ExitChatMode>(on_exit_chat_mode);
}

}  // namespace game_ui::chat
