// The HUD's part of a game session's life: freezing the session while a
// death or lost-connection dialog waits for its button, and the clean-up
// when the session ends, which puts the HUD's, the chat's, the shop's and
// the skills window's state back to a fresh session's. The screen itself
// goes with the game state (its root is scoped to it), so nothing is
// despawned here.
#pragma once

#include <engine/ecs/world.hpp>

namespace game_ui::session {

/// Stops input and movement until the session ends: inserts `SessionEnding`,
/// takes the keyboard from the chat and clears the keyboard focus.
void freeze_session(engine::World& world);

/// OnExit(InGame) system in `SessionCleanup`: a fresh chat (the local tab
/// alone) and chat mode off, no dialogs counted, no dock under the pointer,
/// empty skills and shop state; no bar parts and no session ending.
void cleanup_session(engine::World& world);

}  // namespace game_ui::session
