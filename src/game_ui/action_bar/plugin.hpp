// The action bar's plugin and the node its cells go into. The in-game
// screen makes that node; the bar's cells, slots and file come with the
// bar itself and are not built yet, so the plugin registers nothing.
#pragma once

#include <engine/app/plugin.hpp>

namespace game_ui::action_bar {

/// Marks the strip of the in-game screen that holds the bar's cells.
struct ActionBarRoot {};

class ActionBarPlugin : public engine::Plugin {
 public:
  void build(engine::App&) override {}
};

}  // namespace game_ui::action_bar
