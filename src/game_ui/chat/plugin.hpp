// The chat's plugin: the model and the chat mode, the observers of the model,
// the panel and the server, the channel request on entering the game, and the
// input systems that run while in the game. The only place where the chat's
// order and conditions are registered.
#pragma once

#include <engine/app/plugin.hpp>

namespace game_ui::chat {

class ChatPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::chat
