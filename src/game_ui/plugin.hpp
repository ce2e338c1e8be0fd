// The plugin of the game's interface. Adds the screens' and windows' own
// plugins, then registers the in-game HUD (the screen built on entering the
// game, its bars, readouts, cooldowns, status icons and button row, the
// end-of-session dialogs and the HUD's session clean-up) and what the UI
// toolkit needs in every screen: the shared fonts and images, the dialog
// counter, the dialog keys and button looks, the context-menu upkeep.
// `GameState` must be registered before it is added.
#pragma once

#include <engine/app/plugin.hpp>

namespace game_ui {

/// The interface's systems that run only in the game; the plugin gates the
/// set with `in_state(GameState::InGame)` in every schedule it uses.
struct InGameSet {};

class GameUiPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui
