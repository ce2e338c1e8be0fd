/*
 * Turns the server's container messages into window contents and reports back when a content goes
 * away. `on_open_container` builds the slots and a `LootContainerUI`, then hands them to a new or
 * an existing window; `container_content_changed` later draws the icons, also after
 * `on_update_container` has replaced the items. Removing a `LootContainerUI` is what sends the
 * close message, in `on_container_ui_closed`. Two resources steer this: `ContainerNavTarget` names
 * the window the next opened container goes into, and `PreventContainerCloseEvent` silences one
 * close message and must be set before the removal it is meant for.
 */
#include "items/container.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>

#include "core/sprite.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/style.hpp"
#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"
#include "game_ui/window/events.hpp"
#include "items/ui_item.hpp"
#include "logging.hpp"
#include "network/messages/client.hpp"
#include "network/systems.hpp"
#include "player/interaction/hover.hpp"
#include "player/interaction/mode.hpp"

namespace items::container {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;
using game_ui::window::UiWindowRef;
using game_ui::window::WindowId;
using player::interaction::mode::ContainerNavTarget;

constexpr std::size_t kWindowHeight = 60;
constexpr std::string_view kTarget = "items::container";

std::shared_ptr<spdlog::logger> log() { return logging::logger(kTarget); }

// Whether the bound on container windows has been logged since it was last
// below its limit (a resource).
struct ContainerWindowBound {
  // Set when the warning is written and cleared by the next new window that fits without closing
  // another, so a server that stays at the limit is logged once.
  bool warned = false;
};
constexpr Color kHoverOutline{0.8f, 0.8f, 0.8f, 1};
constexpr Color kRestOutline{0.35f, 0.35f, 0.35f, 1};

// The content root showing container `id`, or null.
Entity content_showing(World& world, ContainerId id) {
  for (auto [e, loot] : world.query<Entity, const LootContainerUI>())
    if (loot.id == id) return e;
  return Entity::null();
}

void send(engine::Commands& commands, network::messages::ClientMessage message) {
  commands.trigger(network::systems::SendMessage{std::move(message)});
}

Entity spawn_background(engine::Commands& commands, const game_ui::assets::GameUiAssets& ui,
                        bool tiled) {
  Node node;
  node.style.width = Length::percent(100);
  node.style.height = Length::percent(100);
  // The tiled background lies under an item's frame in the same slot; absolute positioning keeps
  // it from taking layout room away from the frame.
  if (tiled) node.style.position_type = PositionType::Absolute;
  return commands.spawn(
      std::move(node),
      UiImage{.image = ui.background_dark, .mode = tiled ? ImageMode::Tile : ImageMode::Stretch});
}

// Builds one empty slot. Its `ContainerSlot` index is what `on_enter_slot` reports, and its
// stretched background lasts only until `container_content_changed` first refills the slot.
Entity spawn_slot(engine::Commands& commands, const game_ui::assets::GameUiAssets& ui,
                  std::size_t index) {
  Node node;
  node.style.width = Length::px(36);
  node.style.height = Length::px(36);
  node.style.border = Edges::all(Length::px(1));
  const Entity slot =
      commands.spawn(std::move(node), game_ui::style::sunken_bevel(), ContainerSlot{index});
  commands.add_child(slot, spawn_background(commands, ui, false));
  commands.observe<Pointer<Over>>(slot, on_enter_slot);
  commands.observe<Pointer<Out>>(slot, on_leave_slot);
  return slot;
}

// The container id is captured by value, so the button holds no reference to the content it sits
// above; `on_open_parent_container` looks the content up again at the click.
Entity spawn_parent_button(engine::Commands& commands, const game_ui::assets::GameUiAssets& ui,
                           ContainerId id) {
  Node node;
  node.style.width = Length::px(10);
  node.style.height = Length::px(10);
  node.style.border = Edges::all(Length::px(1));
  node.style.flex_direction = FlexDirection::Column;
  node.style.justify_content = JustifyContent::Center;
  node.style.align_items = AlignItems::Center;
  const Entity button = commands.spawn(std::move(node), game_ui::style::raised_bevel());
  Node picture;
  picture.style.width = Length::percent(100);
  picture.style.height = Length::percent(100);
  commands.add_child(button,
                     commands.spawn(std::move(picture), UiImage{.image = ui.window_icons.parent}));
  // Neither the title bar nor the window may see a press on the button: a
  // click would reach the window's own handlers and a drag would move it.
  commands.observe<Pointer<Click>>(button, [id](World& world, engine::On<Pointer<Click>>& on) {
    on.stop_propagation();
    world.commands().trigger(events::OpenParentContainer{id});
  });
  commands.observe<Pointer<DragStart>>(
      button, [](World&, engine::On<Pointer<DragStart>>& on) { on.stop_propagation(); });
  return button;
}

// Names a container that was sent more items than it has slots, once for
// the content showing it.
void log_overfull(ContainerId id, std::size_t sent, std::size_t capacity) {
  log()->warn(
      "container {} was sent {} items for its {} slots; those past the last slot are dropped",
      id.value, sent, capacity);
}

// Makes room for one more container window of `capacity` slots: while the
// bounds on windows or slots would be passed, the window opened first (the
// lowest window id) closes, and the server is told as for any other close.
// Logged once each time the bounds are reached.
void make_room_for_a_window(World& world, std::size_t capacity) {
  std::vector<std::pair<WindowId, std::size_t>> open;  // window, slots
  std::size_t slots = 0;
  // The totals are taken afresh from the contents that already belong to a window, so there is no
  // running count to keep in step with closings elsewhere.
  for (auto [loot, ref] : world.query<const LootContainerUI, const UiWindowRef>()) {
    open.emplace_back(ref.window, loot.capacity);
    slots += loot.capacity;
  }
  std::ranges::sort(open, {}, [](const auto& w) { return w.first.value; });
  // Tells whether one more window would pass a bound. `slots` is captured by reference, so the
  // subtraction in the loop below is seen here. With 1500 slots open and 60 wanted, 1560 passes
  // 1536; closing a 30-slot window leaves 1470 + 60 = 1530, which fits.
  const auto full = [&](std::size_t windows) {
    return windows + 1 > kMaxContainerWindows || slots + capacity > kMaxContainerSlots;
  };
  auto& bound = world.init_resource<ContainerWindowBound>();
  if (!full(open.size())) {
    bound.warned = false;
    return;
  }
  if (!bound.warned) {
    log()->warn(
        "the server keeps {} container windows of {} slots open, the most the client shows; each "
        "further one closes the oldest",
        open.size(), slots);
    bound.warned = true;
  }
  // The closings are only requested through commands, so the remaining windows and slots are
  // counted by hand instead of queried again. With 32 windows open and slots to spare, one closing
  // brings `left` to 31 and the loop stops.
  std::size_t left = open.size();
  for (const auto& [window, window_slots] : open) {
    if (!full(left)) break;
    world.commands().trigger(game_ui::window::CloseUIWindow{window});
    slots -= window_slots;
    --left;
  }
}

}  // namespace

// An empty vector is a valid result, an empty container; only an unknown id gives nothing. With 5
// entries and a limit of 3, all 5 ids are looked up and 3 items are made.
std::optional<std::vector<std::shared_ptr<const item::Item>>> as_item_vec(
    std::span<const network::messages::ItemEntry> entries, const core::items::ItemConfigs& configs,
    std::size_t limit) {
  std::vector<std::shared_ptr<const item::Item>> items;
  // Bounded by `limit` too, so a long list from the server does not reserve room for items that
  // will be dropped.
  items.reserve(std::min(entries.size(), limit));
  for (const auto& [id, count] : entries) {
    // Every id is checked, so an unknown one past the limit still tells that
    // the client is outdated; only those within it are made.
    auto config = configs.get(id);
    if (!config) return std::nullopt;
    if (items.size() < limit)
      items.push_back(std::make_shared<const item::Item>(item::Item{std::move(config), count}));
  }
  return items;
}

void on_open_container(World& world, engine::On<network::events::OpenContainer>& event) {
  const auto& open = event.event();
  auto& commands = world.commands();
  const auto* nav = world.resource<ContainerNavTarget>();
  // A target whose window has gone (closed after the use that set it)
  // cannot take the content: the container opens in a window of its own.
  std::optional<WindowId> target;
  if (nav && !game_ui::window::find_window(world, nav->window).is_null()) target = nav->window;

  const Entity shown = content_showing(world, open.container_id);
  // Reopened into the window that shows it: the old content goes, the
  // container stays open.
  bool reopened_in_place = false;
  if (!shown.is_null()) {
    // Without a navigation target, a second open message for a container already on screen changes
    // nothing.
    if (!nav) return;
    if (!target) {
      // Shown already, and the stale target names no window to move it to.
      commands.remove_resource<ContainerNavTarget>();
      return;
    }
    const auto* ref = world.get<UiWindowRef>(shown);
    if (ref && ref->window != *target) {
      // The container moves into the target window: its old window closes
      // without telling the server it was closed.
      commands.insert_resource(PreventContainerCloseEvent{open.container_id});
      commands.trigger(game_ui::window::CloseUIWindow{ref->window});
    }
    reopened_in_place = ref && ref->window == *target;
  }

  const auto* configs = world.resource<core::items::ItemConfigs>();
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  if (!configs || !ui) return;
  // Converted before any node is spawned, so an unknown item id leaves no half-built content
  // behind.
  auto items = as_item_vec(open.items, *configs, open.capacity);
  if (!items) {
    commands.trigger(network::events::ClientOutdated{});
    return;
  }
  const bool overfull = open.items.size() > open.capacity;
  if (overfull) log_overfull(open.container_id, open.items.size(), open.capacity);
  // Only a window of its own adds to the number of windows; content that goes into the target
  // replaces what stood there.
  if (!target) make_room_for_a_window(world, open.capacity);

  Node node;
  node.style.width = Length::percent(100);
  node.style.flex_wrap = FlexWrap::Wrap;
  node.style.justify_content = JustifyContent::Start;
  node.style.align_content = AlignContent::Start;
  node.style.padding = {Length::px(4), Length::px(0), Length::px(2), Length::px(0)};
  node.style.row_gap = Length::px(3);
  node.style.column_gap = Length::px(3);
  const Entity content = commands.spawn(std::move(node));
  // The slots are added in index order and are the content's only children, because
  // `container_content_changed` pairs child `i` with item `i`. Any other child here would shift
  // the icons.
  for (std::size_t i = 0; i < open.capacity; ++i)
    commands.add_child(content, spawn_slot(commands, *ui, i));
  // `overfull` was logged above if it is set, so storing it keeps the next overfull update from
  // logging it again.
  commands.insert(content,
                  LootContainerUI{open.container_id, std::move(*items), open.capacity, overfull});

  std::vector<Entity> buttons;
  if (open.has_parent) buttons.push_back(spawn_parent_button(commands, *ui, open.container_id));
  if (target) {
    // The replaced content carries the same container id, so its removal must stay silent. When
    // the target shows another container, as when going from a bag to its parent, nothing is set
    // and the server is told that the old one closed.
    if (reopened_in_place) commands.insert_resource(PreventContainerCloseEvent{open.container_id});
    commands.trigger(
        game_ui::window::ReplaceUIWindowContent{open.title, std::move(buttons), content, *target});
  } else {
    commands.trigger(
        game_ui::window::AddUIWindow{open.title, std::move(buttons), content, kWindowHeight});
  }
  // The target serves one open message. Left in place, it would draw the next container, opened
  // for any other reason, into the same window.
  if (nav) commands.remove_resource<ContainerNavTarget>();
}

void on_update_container(World& world, engine::On<network::events::UpdateContainer>& event) {
  const auto& update = event.event();
  const auto* configs = world.resource<core::items::ItemConfigs>();
  if (!configs) return;
  const Entity content = content_showing(world, update.container_id);
  const auto* shown = content.is_null() ? nullptr : world.get<LootContainerUI>(content);
  // Items go no further than the slots of the content showing the container.
  auto items = as_item_vec(update.items, *configs, shown ? shown->capacity : 0);
  if (!items) {
    world.commands().trigger(network::events::ClientOutdated{});
    return;
  }
  if (!shown) return;
  const bool overfull = update.items.size() > shown->capacity;
  // Both flags are read before the component is borrowed for writing, and the stored one limits
  // the warning to once per content.
  if (overfull && !shown->overfull_logged)
    log_overfull(update.container_id, update.items.size(), shown->capacity);
  auto loot = world.get_mut<LootContainerUI>(content);
  // The whole list is replaced, never merged. Going through `edit()` is what lets the `Changed`
  // filter in `container_content_changed` pick the content up.
  loot.edit().items = std::move(*items);
  if (overfull) loot.edit().overfull_logged = true;
}

void on_container_closed_by_server(World& world,
                                   engine::On<network::events::ContainerClosed>& event) {
  const Entity content = content_showing(world, event->container_id);
  if (content.is_null()) return;
  // No `PreventContainerCloseEvent` is set here, so removing the content answers the server with a
  // `CloseContainer` as well.
  if (const auto* ref = world.get<UiWindowRef>(content))
    world.commands().trigger(game_ui::window::CloseUIWindow{ref->window});
}

// Runs for every way a content can end, whether the window is closed or its content replaced, so
// those paths need not send anything themselves. It reads the component from the entity being
// stripped, which works only while the value is still there during the removal.
void on_container_ui_closed(World& world, engine::On<engine::OnRemove<LootContainerUI>>& event) {
  const auto* loot = world.get<LootContainerUI>(event.target());
  if (!loot) return;
  const auto* prevent = world.resource<PreventContainerCloseEvent>();
  // Matched by id, so another container closing in the meantime is still reported and leaves the
  // resource for the one it was meant for. Taking it away here makes it count once.
  if (prevent && prevent->id == loot->id) {
    world.remove_resource<PreventContainerCloseEvent>();
    return;
  }
  send(world.commands(), network::messages::client::CloseContainer{loot->id});
}

void on_open_parent_container(World& world, engine::On<events::OpenParentContainer>& event) {
  const Entity content = content_showing(world, event->container);
  if (content.is_null()) return;
  const auto* ref = world.get<UiWindowRef>(content);
  if (!ref) return;
  // Remembered before the request goes out, so that the server's answer, handled in
  // `on_open_container`, finds the window to reuse.
  world.commands().insert_resource(ContainerNavTarget{ref->window});
  send(world.commands(), network::messages::client::OpenParentContainer{event->container});
}

void container_content_changed(World& world) {
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  const auto* appearances = world.resource<core::sprite::Appearances>();
  if (!ui || !appearances) return;
  auto& commands = world.commands();
  for (auto [content, loot] :
       world.query<Entity, const LootContainerUI>(engine::Changed<LootContainerUI>{})) {
    const auto* slots = world.children(content);
    if (!slots) continue;
    for (std::size_t i = 0; i < slots->list.size(); ++i) {
      const Entity slot = slots->list[i];
      // Only the slot's children are rebuilt; the slot keeps its index and its pointer observers.
      // Clearing comes before adding, or the new background would be removed with the old one.
      commands.despawn_children(slot);
      commands.add_child(slot, spawn_background(commands, *ui, true));
      // Slots past the last item keep just the background: with 20 slots and 3 items, slots 0 to 2
      // get an icon and 3 to 19 stay empty.
      if (i >= loot.items.size()) continue;
      Node frame;
      frame.style.width = Length::percent(100);
      frame.style.height = Length::percent(100);
      frame.style.padding = Edges::all(Length::px(2));
      const Entity framed = commands.spawn(std::move(frame));
      commands.add_child(slot, framed);
      commands.add_child(
          framed,
          ui_item::spawn_ui_item(loot.items[i], *appearances, ui->font_bold, 0, 0).spawn(commands));
    }
  }
}

void on_enter_slot(World& world, engine::On<Pointer<Over>>& event) {
  const Entity slot = event.target();
  world.insert(slot, Outline{.width = 1, .offset = 0, .color = kHoverOutline});
  const auto* slot_index = world.get<ContainerSlot>(slot);
  // The slot's direct parent is taken as the content root, which holds because `on_open_container`
  // adds the slots straight to it.
  const Entity content = world.parent(slot);
  if (!slot_index || content.is_null()) return;
  if (auto hover = world.resource_mut<player::interaction::hover::MouseHoverState>()) {
    hover.edit().container = content;
    hover.edit().container_slot = slot_index->index;
  }
}

// Clears the hovered slot without checking which one it names, so when the pointer goes from slot
// to slot, the `Out` of the old one has to arrive before the `Over` of the new one.
void on_leave_slot(World& world, engine::On<Pointer<Out>>& event) {
  world.insert(event.target(), Outline{.width = 1, .offset = 0, .color = kRestOutline});
  if (auto hover = world.resource_mut<player::interaction::hover::MouseHoverState>()) {
    hover.edit().container.reset();
    hover.edit().container_slot.reset();
  }
}

}  // namespace items::container
