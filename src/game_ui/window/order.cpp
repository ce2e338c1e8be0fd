/*
 * Rebuilds a dock's child list in Index order and settles a drag's preview: commit first copies
 * PreviewIndex into Index, rollback discards it. Both then run the same rebuild, which queues its
 * changes as commands.
 */
#include "game_ui/window/order.hpp"

#include <utility>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ui/node.hpp>

#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"

namespace game_ui::window {

using engine::Entity;
using engine::On;
using engine::World;

void inner_apply_order(World& world, Entity dock, DockId id, engine::Commands& commands) {
  if (const auto* children = world.children(dock)) {
    for (Entity child : *children) commands.remove_parent(child);
  }
  log()->info("-------------");
  const auto windows = windows_by_index(world, id);
  for (const DockedWindow& w : windows)
    log()->info("{} {} Index({})", w.entity, w.window, w.position);
  // These additions are queued after the detaches and in sorted order, so the dock's child order
  // ends up the same as the sorted one.
  for (const DockedWindow& w : windows) {
    log()->info("Added {}", w.entity);
    commands.add_child(dock, w.entity);
    // The new child order is still only queued, so this records where the window stood before the
    // move.
    if (const auto* node = world.get<engine::ui::ComputedNode>(w.entity)) {
      commands.insert(w.entity, PreviousPosition{screen_position(*node)});
    }
  }
}

void on_commit_order(World& world, On<CommitOrder>& commit) {
  const DockId id = commit->dock;
  auto& commands = world.commands();
  std::vector<std::pair<Entity, std::size_t>> accepted;
  for (auto [e, w, preview] : world.query<Entity, const UIWindow, const PreviewIndex>()) {
    if (w.dock_id == id) accepted.emplace_back(e, preview.value);
  }
  for (auto [e, position] : accepted) {
    // Written directly rather than queued, because the rebuild below sorts by Index straight away.
    // Previews 2, 0, 1 on windows A, B, C give the order B, C, A.
    if (auto index = world.get_mut<Index>(e)) index.set_if_neq(Index{position});
    remove_later<PreviewIndex>(commands, e, "PreviewIndex");
  }
  const Entity dock = get_dock_by_id(world, id);
  if (!dock.is_null()) inner_apply_order(world, dock, id, commands);
}

void on_rollback_order(World& world, On<RollbackOrder>& rollback) {
  auto& commands = world.commands();
  for (auto [e] : world.query<Entity>(engine::With<PreviewIndex>{})) {
    remove_later<PreviewIndex>(commands, e, "PreviewIndex");
  }
  const Entity dock = get_dock_by_id(world, rollback->dock);
  if (!dock.is_null()) inner_apply_order(world, dock, rollback->dock, commands);
}

}  // namespace game_ui::window
