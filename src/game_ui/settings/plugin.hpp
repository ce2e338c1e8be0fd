// The settings' plugin: the player's options exist from start-up, with the
// values of the settings file (or the defaults), every change is written back
// to the file, vertical sync follows its option, and the options window
// changes them. An app that inserted its own `Settings` or `SettingsPath`
// first keeps them.
#pragma once

#include <engine/app/app.hpp>
#include <engine/app/plugin.hpp>

#include "game_ui/settings/state.hpp"
#include "game_ui/settings/window.hpp"

namespace game_ui::settings {

using window::OpenOptionsWindow;

class SettingsPlugin : public engine::Plugin {
 public:
  void build(engine::App& app) override;
};

}  // namespace game_ui::settings
