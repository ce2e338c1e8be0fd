// The chat's plugin: its session state and the chat mode. For now it keeps
// the mode flag in step with the events that give the chat input the
// keyboard or take it away; the tabs and messages are shown by the panel
// that the in-game screen builds.
#pragma once

#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>

#include "game_ui/chat/state.hpp"

namespace game_ui::chat {

void on_enter_chat_mode(engine::World& world, engine::On<state::EnterChatMode>& event);
void on_exit_chat_mode(engine::World& world, engine::On<state::ExitChatMode>& event);

class ChatPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::chat
