// The in-game screen's game view: the one UI node that shows the game image,
// with the HUD image laid over it in the same place. The HUD overlay keeps
// its image and text scale fitted to this node's size every game frame.
#pragma once

namespace game_ui::game_overlay {

/// Marker of the single UI node of the in-game screen that shows the game image.
struct GameViewport {};

}  // namespace game_ui::game_overlay
