// The plugin of the game's interface. Registers what the UI toolkit needs
// in every screen: the shared fonts and images (loaded once at start-up),
// the dialog counter, the keys and looks that work in every game state, the
// context-menu upkeep that only matters in the game, then the screens' own
// plugins. `GameState` must be registered before it is added.
#pragma once

#include <engine/app/plugin.hpp>

namespace game_ui {

class GameUiPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui
