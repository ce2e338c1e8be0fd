// The pointer gestures of the in-game screen: clicks walk, look, attack, use,
// open the thing menu and complete targetings; drags move items between
// tiles, container slots and equipment slots. The observers sit on the
// screen's root, which every pointer event under it bubbles to. A gesture is
// about what lay where it began: the game view's hovered tile, or the
// container or equipment slot pressed (`hover::under_gesture`); one begun
// anywhere else on the screen (a window's title, border or resize handle, a
// panel, a button) belongs to the interface and does nothing here. A drop
// goes where `MouseHoverState` says the pointer is. They keep no state of
// their own: `InteractionMode` says whether a drag or a targeting is under way.
#pragma once

#include <optional>

#include <engine/ecs/observer.hpp>
#include <engine/ui/pointer.hpp>

#include "game_ui/main_ui.hpp"
#include "items/item.hpp"
#include "player/interaction/mode.hpp"

namespace engine {
class World;
}

namespace player::interaction::gestures {

/// The observer of the in-game screen's root being built: attaches the
/// gesture observers to it (press, drag start, drag, drag end, drag cancel,
/// click), so they go with the screen.
void attach_observers(engine::World& world, engine::On<engine::OnAdd<game_ui::MainUI>>& event);

/// A press on the game view: the hover state takes the tile where the button
/// went down, which the pointer may have left within the same frame.
void on_press(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Press>>& event);

/// A click: by mode, button and modifier keys, a walk, a look, the thing
/// menu, an attack, a use, or the end of a targeting.
void on_click(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Click>>& event);
/// A primary drag start on a movable item makes the item the dragged one.
void on_drag_start(engine::World& world,
                   engine::On<engine::ui::Pointer<engine::ui::DragStart>>& event);
/// The drag starts for real once it has moved a whole pixel on one axis.
void on_drag(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Drag>>& event);
/// Drops a started drag where the pointer is, when that place takes it.
void on_drag_end(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::DragEnd>>& event);

/// A primary drag whose item's node went away before the release: the
/// drag ends, dropping nothing, so the next click is a click again.
void on_drag_cancel(engine::World& world,
                    engine::On<engine::ui::Pointer<engine::ui::DragCancel>>& event);

/// Where a drop of `item` lands: a tile that takes items (a `fullbank` item
/// and no `bottom` item on it), a container slot with room, or the equipment
/// slot the item is made for (a two-handed item goes into the left hand).
std::optional<mode::ItemLocation> valid_drop_target(engine::World& world,
                                                    const items::item::Item& item);

}  // namespace player::interaction::gestures
