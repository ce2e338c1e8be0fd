// The in-game screen: one tree of UI nodes under the root marked `MainUI`,
// built in one run on entering the game and despawned with everything under
// it (docked windows included) on leaving. Side panels with their docks
// frame a centre column of the top panel, the game view, the chat handle,
// the action bar strip and the chat panel. Other parts of the client find
// the pieces by their markers; sizes are fixed here except the game view
// frame's and the chat panel's height, which follow the window and the handle.
#pragma once

#include <engine/ecs/world.hpp>

namespace game_ui {

/// Marks the root of the in-game screen.
struct MainUI {};

/// Entering the game builds the screen first (this set), then the windows
/// that stand in its right dock (`RightDockWindowsSet`: the minimap, then the
/// equipment), then the button row. Each plugin puts its own system in its
/// set, so no plugin names another's system.
struct MainUiSet {};
/// See `MainUiSet`.
struct RightDockWindowsSet {};

/// OnEnter(InGame) system: builds the whole in-game screen and inserts
/// `BarEntities`; takes two dock ids, the left dock's first.
void spawn_main_ui(engine::World& world);

}  // namespace game_ui
