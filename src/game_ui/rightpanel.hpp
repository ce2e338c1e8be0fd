// The right side panel of the in-game screen and its dock. The dock is the
// one the game's own windows (minimap, equipment, the button row) are
// placed into when the game is entered; it is tried first when a window is
// added through the window toolkit.
#pragma once

namespace game_ui::rightpanel {

/// Marks the right side panel.
struct RightPanel {};
/// Marks the right side panel's dock.
struct RightPanelDock {};

}  // namespace game_ui::rightpanel
