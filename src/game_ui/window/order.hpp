// The committed order of a dock. A dock shows its windows top to bottom in
// child order; a rebuild makes that order follow `Index` (stable, ties in
// the window query's order) and records where every window stood on screen,
// so that a moved window can slide from its old place. Index values are
// never changed by a rebuild: gaps and duplicates stay.
#pragma once

#include <engine/ecs/world.hpp>

#include "game_ui/window/events.hpp"

namespace game_ui::window {

/// Rebuilds `dock`'s child list from the `Index` of the windows of dock
/// `id` (deferred). Every child is detached first; children that are not
/// windows of the dock, such as a drag placeholder, stay detached.
void inner_apply_order(engine::World& world, engine::Entity dock, DockId id,
                       engine::Commands& commands);

/// Copies the preview positions of the dock's windows into `Index` and
/// rebuilds the dock. A dock id that names no dock is ignored.
void on_commit_order(engine::World& world, engine::On<CommitOrder>& commit);

/// Drops every preview position, in every dock, and rebuilds the dock in
/// its committed order. A dock id that names no dock is ignored.
void on_rollback_order(engine::World& world, engine::On<RollbackOrder>& rollback);

}  // namespace game_ui::window
