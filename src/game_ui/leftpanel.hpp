// The left side panel of the in-game screen: a fixed 180 px column holding
// a dock for windows.
#pragma once

namespace game_ui::leftpanel {

/// Marks the left side panel.
struct LeftPanel {};

}  // namespace game_ui::leftpanel
