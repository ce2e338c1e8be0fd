// What the player sees of the hover state: the creature under the pointer
// wears the `Hovered` marker (its record is highlighted), and a white square
// of one-unit lines outlines the hovered tile. At most one creature is
// marked and at most one outline exists; the outline is spawned by the first
// frame of a session and despawned by the session's clean-up.
#pragma once

namespace engine {
class World;
}

namespace player::hover_feedback {

/// Marks the one outline entity; its four children are the square's sides.
struct HoverOutline {};

/// Update, in game: moves `Hovered` onto the creature under the pointer.
void sync_hovered_marker(engine::World& world);

/// PostUpdate, in game, before the draw order: spawns the outline hidden
/// when there is none, else shows it on the hovered tile or hides it.
void sync_hover_outline(engine::World& world);

}  // namespace player::hover_feedback
