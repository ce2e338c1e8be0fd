// The window toolkit's frame contract in one place: the dock-hover
// resource, the five chained Update systems of dragging (commands applied
// between them, so each sees what the one before changed) with the
// unordered window systems beside them, and the observers of the window
// events. Positions read in Update are those of the previous frame's layout.
#pragma once

#include <engine/app/plugin.hpp>

namespace engine {
class App;
}

namespace game_ui::window {

/// Registers everything of the docked windows. Needs the UI plugin, which
/// brings the scrollbar widget the windows use.
class UIWindowPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::window
