// The action bar's registrations: its resources, loading on entering the
// game, saving and the spell check while in it, the cells of the bar, slot
// use, the slot menu and its dialogs, and the clean-up at the session's end.
#pragma once

#include <engine/app/plugin.hpp>

#include "game_ui/action_bar/bar.hpp"

namespace game_ui::action_bar {

/// The strip of the in-game screen that holds the bar's cells.
using bar::ActionBarRoot;

/// Adds the action bar to the app.
class ActionBarPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::action_bar
