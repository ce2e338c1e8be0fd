/*
 * Turns title bar drags into a slot in the start dock, a live preview of that slot and, at the
 * end, one of three events. `start_drag_window` puts the shared `DraggingIntent` on the window and
 * `on_drag_window` changes its slot. The update functions react to a changed intent: the preview
 * indices and the placeholder come first, then the dock's children are rebuilt from them; the
 * window is then moved to the pointer. `stop_drag_window` reads the intent a last time and queues
 * its removal. Committed `Index` values are only read here.
 */
#include "game_ui/window/drag.hpp"

#include <optional>
#include <utility>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>

#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"
#include "game_ui/window/events.hpp"

namespace game_ui::window {

namespace {

using engine::Entity;
using engine::On;
using engine::World;
using namespace engine::ui;

// The one placeholder, or null when there is none or more than one.
Entity the_placeholder(World& world) {
  if (auto found = world.query<Entity>(engine::With<UIWindowPreview>{}).single()) return *found;
  return Entity::null();
}

// The windows of `dock` that carry a preview index, sorted by it (stable).
std::vector<DockedWindow> windows_by_preview(World& world, DockId dock) {
  std::vector<DockedWindow> out;
  for (auto [e, w, preview] : world.query<Entity, const UIWindow, const PreviewIndex>()) {
    if (w.dock_id == dock) out.push_back({e, w, preview.value});
  }
  stable_sort_by_position(out);
  return out;
}

// The intent when it changed (or came) since the running system's last run.
std::optional<std::pair<Entity, DraggingIntent>> changed_intent(World& world) {
  for (auto [e, intent] :
       world.query<Entity, const DraggingIntent>(engine::Changed<DraggingIntent>{})) {
    return std::pair{e, intent};
  }
  return std::nullopt;
}

// Opens the node for editing only when the type differs, so a repeated call does not mark it as
// changed. An entity without a `Node` is left alone.
void set_position_type(World& world, Entity e, PositionType type) {
  if (auto node = world.get_mut<Node>(e); node && node->style.position_type != type) {
    node.edit().style.position_type = type;
  }
}

// Shifts the preview indices of the start dock for the slot change from the
// dragged window's own preview index to `current`.
void shift_preview(World& world, const DraggingIntent& intent) {
  const Entity dragged = find_window(world, intent.window);
  const auto* own = world.get<PreviewIndex>(dragged);
  if (!own) return;
  // The shift starts from the stored preview index, not from `prev_index`, because the slot can
  // move several times while the pointer is over another dock and no shift runs. Going from 1 to 3
  // turns 2 and 3 into 1 and 2; going from 3 to 1 turns 1 and 2 into 2 and 3.
  const std::size_t p = own->value;
  const std::size_t c = intent.current_index;
  std::vector<std::pair<Entity, std::size_t>> updates;
  for (auto [e, w, preview, z] :
       world.query<Entity, const UIWindow, const PreviewIndex, engine::Opt<const ZIndex>>()) {
    if (w.dock_id != intent.start_dock) continue;
    log()->info("{} ZIndex({})", w.id, z ? z->value : 0);
    std::size_t next = preview.value;
    if (e == dragged) {
      next = c;
    } else if (p < c && p < preview.value && preview.value <= c) {
      next = preview.value - 1;
    } else if (p > c && c <= preview.value && preview.value < p) {
      next = preview.value + 1;
    }
    if (next != preview.value) updates.emplace_back(e, next);
  }
  for (auto [e, next] : updates) world.get_mut<PreviewIndex>(e).edit().value = next;
}

}  // namespace

// The half-height test above the current slot stops the preview from flipping back and forth. With
// heights 100, 60, 80 and slot 1, y = 170 is past 160 and gives slot 2. The preview heights become
// 100, 80, 60, and 170 is past the second window's middle at 140, so slot 2 holds; testing its
// bottom at 180 would give 1 again. A negative y gives slot 0.
std::size_t preview_slot(float y, std::span<const float> heights, std::size_t current_index) {
  float top = 0;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const float h = heights[i];
    const bool taken = i < current_index ? y < top + h * 0.5f : y < top + h;
    if (taken) return i;
    top += h;
  }
  return heights.empty() ? 0 : heights.size() - 1;
}

void start_drag_window(World& world, On<Pointer<DragStart>>& start) {
  if (!dragged_window(world).is_null()) return;  // one drag at a time
  const Entity window = world.parent(start.target());
  const auto* identity = world.get<UIWindow>(window);
  const auto* index = world.get<Index>(window);
  const auto* computed = world.get<ComputedNode>(window);
  if (!identity || !index || !computed) return;
  const float s = computed->inverse_scale_factor;
  const Point centre = screen_position(*computed);
  const DraggingIntent intent{
      .window = identity->id,
      .start_position = {centre.x * s, centre.y * s},
      .start_pointer_location = {start->position.x, start->position.y},
      .start_dock = identity->dock_id,
      .current_dock = identity->dock_id,
      .current_index = index->value,
      .prev_index = index->value,
  };
  auto& commands = world.commands();
  commands.insert(window, intent, GlobalZIndex{kDraggedWindowZ});
  for (auto [e, w, i] : world.query<Entity, const UIWindow, const Index>()) {
    if (w.dock_id == identity->dock_id) commands.insert(e, PreviewIndex{i.value});
  }
  set_position_type(world, window, PositionType::Absolute);

  const Entity dock = get_dock_by_id(world, identity->dock_id);
  if (dock.is_null()) return;
  Node placeholder;
  placeholder.style.width = Length::percent(100);
  placeholder.style.height = world.get<Node>(window)->style.height;
  // Joins as the last child; `apply_preview_order` moves it behind the dragged window when it
  // first sees the new intent.
  commands.add_child(dock, commands.spawn(std::move(placeholder), UIWindowPreview{index->value}));
}

void on_drag_window(World& world, On<Pointer<Drag>>& drag) {
  const Entity window = dragged_window(world);
  if (window.is_null() || world.parent(drag.target()) != window) return;
  auto intent = world.get_mut<DraggingIntent>(window);
  const Entity dock = get_dock_by_id(world, intent->start_dock);
  const auto* dock_node = world.get<ComputedNode>(dock);
  if (!dock_node) return;
  const float s = dock_node->inverse_scale_factor;
  // The node position is its centre, so half the height comes off to reach the top. Centre 400 and
  // height 600 at an inverse scale of 0.5 give 200 - 150 = 50, and a pointer at 130 is then 80
  // below the top.
  const float top = screen_position(*dock_node).y * s - dock_node->size.height * s * 0.5f;
  const float y = drag->position.y - top;

  std::vector<float> heights;
  for (const DockedWindow& w : windows_by_preview(world, intent->start_dock)) {
    const auto* node = world.get<ComputedNode>(w.entity);
    // A window without a layout counts as 0 high, so that list positions and slots still match.
    heights.push_back(node ? logical_height(*node) : 0.0f);
  }
  if (heights.empty()) return;
  const std::size_t slot = preview_slot(y, heights, intent->current_index);
  // Editing the intent marks it as changed and sets off a dock rebuild, so a move within the same
  // slot must stop here.
  if (slot == intent->current_index) return;
  DraggingIntent& edit = intent.edit();
  edit.prev_index = edit.current_index;
  edit.current_index = slot;
}

void stop_drag_window(World& world, On<Pointer<DragEnd>>& end) {
  auto& commands = world.commands();
  for (auto [dock] : world.query<Entity>(engine::With<UIWindowDock>{}))
    commands.remove<Outline>(dock);

  if (world.query<Entity>(engine::With<DraggingIntent>{}).count() != 1) return;
  const Entity window = dragged_window(world);
  if (world.parent(end.target()) != window) return;  // the end of an ignored second drag
  const DraggingIntent intent = *world.get<DraggingIntent>(window);
  // The resulting event is queued ahead of the intent's removal below.
  if (!intent.current_dock) {
    commands.trigger(RollbackOrder{intent.start_dock});
  } else if (*intent.current_dock == intent.start_dock) {
    commands.trigger(CommitOrder{intent.start_dock});
  } else {
    commands.trigger(TransferWindow{intent.window, *intent.current_dock});
  }
  remove_later<DraggingIntent>(commands, window, "DraggingIntent");
  remove_later<GlobalZIndex>(commands, window, "GlobalZIndex");
  commands.insert(window, SnapToPlace{});
  set_position_type(world, window, PositionType::Relative);

  const Entity placeholder = the_placeholder(world);
  if (placeholder.is_null()) return;
  commands.remove_parent(placeholder);
  commands.despawn(placeholder);
}

void update_preview_order(World& world) {
  const auto changed = changed_intent(world);
  if (!changed) return;
  const DraggingIntent& intent = changed->second;
  log()->info("{}", intent);
  const Entity placeholder = the_placeholder(world);
  if (auto preview = world.get_mut<UIWindowPreview>(placeholder))
    preview.set_if_neq(UIWindowPreview{intent.current_index});
  if (intent.current_dock == intent.start_dock) {
    set_position_type(world, placeholder, PositionType::Relative);
    log()->info("Relative");
    shift_preview(world, intent);
  } else {
    // The start dock closes the gap while the pointer is elsewhere.
    set_position_type(world, placeholder, PositionType::Absolute);
  }
}

void apply_preview_order(World& world) {
  const auto changed = changed_intent(world);
  if (!changed) return;
  const DraggingIntent& intent = changed->second;
  if (intent.current_dock != intent.start_dock) return;
  const Entity dock = get_dock_by_id(world, intent.start_dock);
  if (dock.is_null()) return;

  auto& commands = world.commands();
  // All children are detached first, so that adding them again one by one sets their order. Only
  // windows with a `PreviewIndex` and the placeholder are put back.
  if (const auto* children = world.children(dock)) {
    for (Entity child : *children) commands.remove_parent(child);
  }
  log()->info("-------------");
  const auto windows = windows_by_preview(world, intent.start_dock);
  for (const DockedWindow& w : windows)
    log()->info("{} {} PreviewIndex({})", w.entity, w.window, w.position);
  const Entity placeholder = the_placeholder(world);
  const auto* slot = world.get<UIWindowPreview>(placeholder);
  for (std::size_t k = 0; k < windows.size(); ++k) {
    const Entity e = windows[k].entity;
    log()->info("Added {}", e);
    commands.add_child(dock, e);
    if (const auto* node = world.get<ComputedNode>(e))
      commands.insert(e, PreviousPosition{screen_position(*node)});
    // The placeholder follows the window at its slot, normally the dragged one, which is absolute
    // and takes no room. With A, B, C and B dragged to slot 2, the children become A, C, B,
    // placeholder, so the gap shows below C. `update_preview_order` must have set the slot first.
    if (slot && k == slot->index) {
      log()->info("{}, {}", k, *slot);
      commands.add_child(dock, placeholder);
    }
  }
}

void window_follow_pointer(World& world) {
  const auto* input = world.resource<engine::InputState>();
  if (!input || !input->cursor.position) return;
  const engine::WindowPoint pointer = *input->cursor.position;
  std::vector<std::pair<Entity, VisualOffset>> moves;
  for (auto [e, intent, node, offset] :
       world.query<Entity, const DraggingIntent, const ComputedNode,
                   engine::Opt<const VisualOffset>>()) {
    const float s = node.inverse_scale_factor;
    const Point centre = screen_position(node);
    const float ox = offset ? px_or_zero(offset->x) : 0.0f;
    const float oy = offset ? px_or_zero(offset->y) : 0.0f;
    // The on-screen centre includes the offset already applied, which is taken off here so that it
    // is not counted twice. A start centre of 100 and a start pointer of 90 make the grab 10; with
    // layout 100 and pointer 150 the offset is 60, and the centre lands at 160, again 10 from the
    // pointer.
    const Point layout{centre.x * s - ox, centre.y * s - oy};
    const Point grab{intent.start_position.x - intent.start_pointer_location.x,
                     intent.start_position.y - intent.start_pointer_location.y};
    moves.emplace_back(e, VisualOffset{Length::px(pointer.x - layout.x + grab.x),
                                       Length::px(pointer.y - layout.y + grab.y)});
  }
  // Written after the query has ended, since adding a missing `VisualOffset` changes the entity's
  // set of components.
  for (auto& [e, offset] : moves) {
    if (auto current = world.get_mut<VisualOffset>(e)) {
      current.edit() = offset;
    } else {
      world.insert(e, offset);
    }
  }
}

}  // namespace game_ui::window
