/*
 * Wires the window toolkit into an app: shared resources, then per-frame systems, then one
 * observer for each window event. Observers and systems cooperate through components:
 * on_minimize_window inserts MinimizeAnimation, for example, and animate_minimize_window carries
 * it out during Update.
 */
#include "game_ui/window/plugin.hpp"

#include <engine/app/app.hpp>
#include <engine/ui/plugin.hpp>

#include "game_ui/window/add.hpp"
#include "game_ui/window/components.hpp"
#include "game_ui/window/content.hpp"
#include "game_ui/window/drag.hpp"
#include "game_ui/window/look.hpp"
#include "game_ui/window/minimize.hpp"
#include "game_ui/window/order.hpp"
#include "game_ui/window/resize.hpp"
#include "game_ui/window/scroll.hpp"
#include "game_ui/window/title.hpp"
#include "game_ui/window/transfer.hpp"

namespace game_ui::window {

void UIWindowPlugin::build(engine::App& app) {
  using engine::system;
  app.world().insert_resource_if_absent(CurrentDockHover{});
  // An existing resource is kept, because fresh counters would start again at 1 and hand out ids
  // that windows may already carry.
  app.world().insert_resource_if_absent(IdCounters{});

  app.add_systems(engine::Update,
                  engine::chain(system<&update_preview_order>(), system<&apply_preview_order>(),
                                system<&check_window_position_changed>(),
                                system<&snap_window_to_place>(), system<&window_follow_pointer>()));
  // No order is set among these four or against the chain above, so none of them may rely on
  // another having run first in the same frame.
  app.add_systems(engine::Update,
                  engine::group(system<&check_dock_hover>(), system<&resize_window>(),
                                system<&on_window_scroll>(), system<&animate_minimize_window>()));

  // Titles are cut in the frame before this frame's layout shows them.
  app.add_systems(engine::PostUpdate,
                  system<&fit_window_titles>().before(engine::ui::UiSet::Content));

  // An event struct does nothing by itself: a new one needs its line here before triggering it has
  // an effect.
  app.add_observer<AddUIWindow>(on_add_window);
  app.add_observer<CloseUIWindow>(on_close_window);
  app.add_observer<MinimizeUIWindow>(on_minimize_window);
  app.add_observer<ReplaceUIWindowContent>(on_replace_window_content);
  app.add_observer<CommitOrder>(on_commit_order);
  app.add_observer<RollbackOrder>(on_rollback_order);
  app.add_observer<TransferWindow>(on_transfer_window);
  app.add_observer<OverDock>(on_pointer_enter_dock);
  app.add_observer<LeftDock>(on_pointer_leave_dock);
}

}  // namespace game_ui::window
