/*
 * Takes a window away or swaps what it shows, in both cases finding it by id and queueing the
 * structural changes on the world's commands. Closing also writes the new `Index` values at once,
 * before the queued despawn has run. Replacing walks down the chain of first children and changes
 * nothing until both the title bar and the content holder are found.
 */
#include "game_ui/window/content.hpp"

#include "game_ui/window/add.hpp"
#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"
#include "game_ui/window/look.hpp"

namespace game_ui::window {

namespace {

using engine::Entity;
using engine::On;
using engine::World;

// Child `i` of `e`, or null.
Entity child(World& world, Entity e, std::size_t i) {
  const auto* children = world.children(e);
  return children && i < children->size() ? (*children)[i] : Entity::null();
}

}  // namespace

void on_close_window(World& world, On<CloseUIWindow>& close) {
  const Entity window = find_window(world, close->window);
  if (window.is_null()) return;
  const DockId dock_id = world.get<UIWindow>(window)->dock_id;
  auto& commands = world.commands();
  const Entity dock = get_dock_by_id(world, dock_id);
  if (!dock.is_null()) commands.remove_parent(window);
  commands.despawn(window);

  // The despawn is only queued, so the window is still listed here and must be skipped by id.
  // Closing index 1 of 0, 1, 2 leaves 0 and 2, which become 0 and 1.
  std::vector<DockedWindow> others;
  for (const DockedWindow& w : windows_by_index(world, dock_id)) {
    if (w.window.id != close->window) others.push_back(w);
  }
  for (std::size_t k = 0; k < others.size(); ++k) {
    if (auto index = world.get_mut<Index>(others[k].entity)) index.set_if_neq(Index{k});
  }
}

void on_replace_window_content(World& world, On<ReplaceUIWindowContent>& replace) {
  const Entity window = find_window(world, replace->window);
  if (window.is_null() || !world.children(window)) return;
  const Entity title_bar = child(world, window, 0);
  // body -> scroll view -> scroller -> content holder
  Entity holder = child(world, window, 1);
  for (int level = 0; level < 3 && !holder.is_null(); ++level) holder = child(world, holder, 0);
  if (title_bar.is_null() || holder.is_null()) {
    log()->warn("window {} has no frame to replace the content of", replace->window);
    return;
  }

  auto& commands = world.commands();
  commands.despawn_children(title_bar);
  set_window_title_bar_content(world, title_bar, replace->title, window_assets(world),
                               replace->window, replace->buttons);
  // Queued ahead of the add, so that the old content goes and the new content stays.
  commands.despawn_children(holder);
  commands.add_child(holder, replace->content);
  commands.insert(replace->content, UiWindowRef{replace->window});
}

}  // namespace game_ui::window
