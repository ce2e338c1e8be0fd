// Context menus: a list of rows popped up at a point of the window over a
// full-window, invisible click-away layer. A primary click on an enabled row
// reports the row's position and closes the menu; a click anywhere outside
// the panel, Escape, or a newer menu closes it without a pick. At most one
// menu exists, and a menu crossing the right or bottom edge is moved back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <engine/ecs/observer.hpp>
#include <engine/ecs/world.hpp>

#include "game_ui/assets.hpp"

namespace game_ui::context_menu {

/// One line of a menu.
struct ContextMenuEntry {
  std::string label;
  /// A disabled row is grey and does not react to the pointer.
  bool enabled = true;
  /// Drawn as a thin line instead of a row; `label` and `enabled` are ignored.
  bool separator = false;
};

/// On the menu's full-window root, the click-away layer.
struct ContextMenuRoot {};
/// On the visible menu box.
struct ContextMenuPanel {};
/// On each row: the position of its entry, separators counted.
struct ContextMenuRow {
  std::size_t value = 0;
};
/// On each separator line.
struct ContextMenuSeparator {};

/// Triggered globally when a row is picked.
struct ContextMenuPicked {
  /// The root of the menu the row was picked in.
  engine::Entity menu;
  /// The picked entry's position in the entries, separators counted.
  std::size_t value = 0;
};

/// A menu to open.
struct ContextMenu {
  std::vector<ContextMenuEntry> entries;

  /// Spawns the menu with its top-left corner at (`x`, `y`), logical window
  /// pixels, and gives its root. It exists from the next command flush and
  /// then replaces any open menu.
  engine::Entity spawn(engine::Commands& commands, const assets::GameUiAssets& ui, float x,
                       float y) &&;
};

/// Observer of the insertion of `ContextMenuRoot`: despawns every other menu.
void close_other_context_menus(engine::World& world,
                               engine::On<engine::OnInsert<ContextMenuRoot>>& on);

/// Update system: Escape closes every menu.
void close_context_menus_on_escape(engine::World& world);

/// Update system: moves each panel whose layout changed back inside the
/// window, pinning one larger than the window at the left or top edge.
void keep_context_menus_on_screen(engine::World& world);

}  // namespace game_ui::context_menu
