// The settings' plugin: the player's options exist from start-up, with
// their built-in values unless something put its own in first. The options
// window that the button row asks for with `OpenOptionsWindow` and the
// settings file are not built yet.
#pragma once

#include <engine/app/app.hpp>
#include <engine/app/plugin.hpp>

#include "game_ui/settings/state.hpp"

namespace game_ui::settings {

/// Asks for the options window.
struct OpenOptionsWindow {};

class SettingsPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override { app.init_resource<state::Settings>(); }
};

}  // namespace game_ui::settings
