// The action bar's registrations: its resources, loading on entering the
// game, saving and the spell check while in it, slot use, and the clean-up
// at the session's end.
#pragma once

#include <engine/app/plugin.hpp>

namespace game_ui::action_bar {

/// Adds the action bar to the app.
class ActionBarPlugin final : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::action_bar
