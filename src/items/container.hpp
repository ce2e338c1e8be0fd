// Container windows: each open container the server names is shown in one
// dockable window, one slot per place, with the icons of its items. The
// server drives the windows (open, update, close); every end of a window's
// content tells the server that the container is closed, except where the
// container stays open: moved into the navigation target window, or
// reopened into the window that already shows it. A
// container id is shown by at most one window, and a window shows at most one
// container. Hovered slots are reported in `MouseHoverState`. What a server
// can make the client hold is bounded: a container keeps no more items than
// it has slots, and the container windows standing at once are no more than
// `kMaxContainerWindows` with no more than `kMaxContainerSlots` slots in all,
// the oldest giving way to a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <engine/ecs/observer.hpp>
#include <engine/ui/pointer.hpp>

#include "core/items.hpp"
#include "items/container_id.hpp"
#include "items/events.hpp"
#include "items/item.hpp"
#include "network/events.hpp"
#include "network/messages/fields.hpp"

namespace engine {
class World;
}

namespace items::container {

/// The most container windows a server can have open at once; opening one
/// more closes the oldest. Far more than a player opens by hand.
inline constexpr std::size_t kMaxContainerWindows = 32;
/// The most slots the open container windows hold together (each slot costs
/// its nodes in every frame); opening a container that would pass it closes
/// the oldest windows until it fits. Room for every window at an ordinary
/// size, or six of the largest (255 slots).
inline constexpr std::size_t kMaxContainerSlots = 1536;

/// On a container window's content root: the container it shows.
/// Its children are exactly `capacity` slots, slot 0 first.
struct LootContainerUI {
  ContainerId id;
  /// The items in the server's order, no more than `capacity`: those the
  /// server sends past the last slot are dropped.
  std::vector<std::shared_ptr<const item::Item>> items;
  std::size_t capacity = 0;
  /// Whether dropping items past the last slot has been logged for this
  /// content, so a server that keeps overfilling it is named once.
  bool overfull_logged = false;
};

/// On a container slot node: its index, from 0.
struct ContainerSlot {
  std::size_t index = 0;
};

/// Stands for the one close request that must not be sent: the next removal
/// of a content showing `id` consumes it instead (a resource).
struct PreventContainerCloseEvent {
  ContainerId id;
};

/// The shared items of `entries` in order, no more than `limit` of them;
/// nothing when an id is unknown, whether or not its entry is within `limit`.
std::optional<std::vector<std::shared_ptr<const item::Item>>> as_item_vec(
    std::span<const network::messages::ItemEntry> entries, const core::items::ItemConfigs& configs,
    std::size_t limit = SIZE_MAX);

/// Builds the content of the opened container and shows it in the navigation
/// target's window, else in a new window.
void on_open_container(engine::World& world, engine::On<network::events::OpenContainer>& event);
/// Gives the window showing the container its new items.
void on_update_container(engine::World& world, engine::On<network::events::UpdateContainer>& event);
/// Closes the window showing the container.
void on_container_closed_by_server(engine::World& world,
                                   engine::On<network::events::ContainerClosed>& event);
/// Tells the server a shown container was closed, unless the close is the silent one.
void on_container_ui_closed(engine::World& world,
                            engine::On<engine::OnRemove<LootContainerUI>>& event);
/// Remembers the window and asks the server for the parent container.
void on_open_parent_container(engine::World& world, engine::On<events::OpenParentContainer>& event);

/// Update, in game: refills the slots of every content whose items were set.
void container_content_changed(engine::World& world);

/// On each slot: the hover outline and the hovered slot in `MouseHoverState`.
void on_enter_slot(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Over>>& event);
/// On each slot: the rest outline and no hovered container slot.
void on_leave_slot(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Out>>& event);

}  // namespace items::container
