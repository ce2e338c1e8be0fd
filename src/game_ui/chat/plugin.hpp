// The chat's plugins: the model and the chat mode with the observers that
// keep them, and the reactions to the model (the panel, the server, the
// input systems that run while in the game). The only place where the chat's
// order and conditions are registered: the model's observers run before the
// reactions to the same event, whichever plugin registers first.
#pragma once

#include <engine/app/plugin.hpp>

namespace game_ui::chat {

/// The chat's observer sets, in the order they run for one event.
enum class ChatObservers {
  /// The model records the change.
  Model,
  /// The panel and the server hear of the recorded change.
  Reactions,
};

/// The chat's model and mode and the observers that change them.
class ChatModelPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

/// The panel's and the server's observers, and the input systems.
class ChatReactionsPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

/// The whole chat: its model, then the reactions to it.
class ChatPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::chat
