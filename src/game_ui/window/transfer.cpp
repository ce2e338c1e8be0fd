/*
 * Tracks which dock the pointer is over, moves windows between docks and animates windows into
 * their new layout places. `check_dock_hover` turns cursor movement into `OverDock` and
 * `LeftDock`, whose handlers keep the dragged window's `DraggingIntent` and the dock outlines in
 * step. `on_transfer_window` rewrites a window's dock and index. The slide is a separate path:
 * `check_window_position_changed` turns a layout jump into a `VisualOffset` plus `SnapToPlace`,
 * and `snap_window_to_place` then shrinks that offset frame by frame.
 */
#include "game_ui/window/transfer.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/node.hpp>

#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"

namespace game_ui::window {

namespace {

using engine::Entity;
using engine::On;
using engine::World;
using namespace engine::ui;

// The frame's length in seconds: whole seconds plus nanoseconds.
float frame_seconds(const World& world) {
  const auto* time = world.resource<engine::Time>();
  // Without a clock the frame counts as 0 seconds long, which leaves sliding windows where they
  // are.
  if (!time) return 0.0f;
  const auto delta = time->delta();
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(delta);
  return static_cast<float>(whole.count()) +
         static_cast<float>((delta - whole).count()) / 1'000'000'000.0f;
}

void set_offset(World& world, Entity e, float x, float y) {
  const VisualOffset offset{Length::px(x), Length::px(y)};
  if (auto current = world.get_mut<VisualOffset>(e)) {
    current.set_if_neq(offset);
  } else {
    world.insert(e, offset);
  }
}

}  // namespace

void check_dock_hover(World& world) {
  const auto* input = world.resource<engine::InputState>();
  auto hover = world.resource_mut<CurrentDockHover>();
  if (!input || !input->cursor.position || !hover) return;
  const engine::WindowPoint p = *input->cursor.position;
  auto& commands = world.commands();
  for (auto [e, dock, node] : world.query<Entity, const UIWindowDock, const ComputedNode>()) {
    // The node is measured in physical pixels and the cursor is compared in logical ones. With an
    // inverse scale of 0.5, a centre at 300 and a width of 200 become 150 and 100, so the dock
    // spans 100 to 200.
    const float s = node.inverse_scale_factor;
    const Point centre{node.center().x * s, node.center().y * s};
    const float half_w = node.size.width * s * 0.5f;
    const float half_h = node.size.height * s * 0.5f;
    const bool inside = centre.x - half_w < p.x && p.x < centre.x + half_w &&
                        centre.y - half_h < p.y && p.y < centre.y + half_h;
    if (inside && hover->dock != dock.id) {
      hover.edit().dock = dock.id;
      commands.trigger(OverDock{dock.id});
      break;
    }
    if (!inside && hover->dock == dock.id) {
      hover.edit().dock.reset();
      commands.trigger(LeftDock{dock.id});
    }
  }
}

void on_pointer_enter_dock(World& world, On<OverDock>& over) {
  const Entity window = dragged_window(world);
  if (window.is_null()) return;
  auto intent = world.get_mut<DraggingIntent>(window);
  const Entity dock = get_dock_by_id(world, over->dock);
  // The start dock gets no outline, since dropping there would not move the window to another
  // dock.
  if (!dock.is_null() && over->dock != intent->start_dock)
    world.commands().insert(dock, kDropOutline);
  if (intent->current_dock != over->dock) intent.edit().current_dock = over->dock;
}

void on_pointer_leave_dock(World& world, On<LeftDock>& left) {
  const Entity dock = get_dock_by_id(world, left->dock);
  // The outline goes even when no window is dragged any more, so a drag that ended over the dock
  // leaves none behind.
  if (!dock.is_null()) world.commands().remove<Outline>(dock);
  const Entity window = dragged_window(world);
  if (window.is_null()) return;
  auto intent = world.get_mut<DraggingIntent>(window);
  if (intent->current_dock) intent.edit().current_dock.reset();
}

void on_transfer_window(World& world, On<TransferWindow>& transfer) {
  const Entity window = find_window(world, transfer->window);
  const Entity destination = get_dock_by_id(world, transfer->dock);
  if (window.is_null() || destination.is_null()) return;
  auto& commands = world.commands();
  // Read before `dock_id` is overwritten below; the old dock is needed for unparenting and
  // renumbering.
  const DockId source = world.get<UIWindow>(window)->dock_id;
  const Entity source_dock = get_dock_by_id(world, source);
  if (!source_dock.is_null() && world.parent(window) == source_dock) commands.remove_parent(window);

  const auto there = windows_by_index(world, transfer->dock);
  // One past the last window of the destination: with positions 0, 1 and 2 there the window gets
  // 3, and in an empty dock 0.
  const std::size_t position = there.empty() ? 0 : there.back().position + 1;
  world.get_mut<UIWindow>(window).edit().dock_id = transfer->dock;
  if (auto index = world.get_mut<Index>(window)) {
    index.edit().value = position;
  } else {
    world.insert(window, Index{position});
  }
  commands.add_child(destination, window);
  // Must follow the change of `dock_id`, so that the moved window no longer counts as one of the
  // source dock's windows.
  renumber_dock(world, source);
  for (auto [e] : world.query<Entity>(engine::With<PreviewIndex>{})) {
    remove_later<PreviewIndex>(commands, e, "PreviewIndex");
  }
}

void check_window_position_changed(World& world) {
  if (dragged_window(world).is_null()) return;
  auto& commands = world.commands();
  std::vector<std::pair<Entity, Point>> slides;
  for (auto [e, previous, node] : world.query<Entity, const PreviousPosition, const ComputedNode>(
           engine::Without<DraggingIntent>{})) {
    const Point now = screen_position(node);
    // A NaN on either side counts as a change.
    if (!(now.x == previous.position.x) || !(now.y == previous.position.y)) {
      const float s = node.inverse_scale_factor;
      // The offset leads from the new place back to the old one, in logical pixels: from 300 to
      // 200 at an inverse scale of 0.5 gives +50, so the window first appears where it was.
      slides.emplace_back(
          e, Point{(previous.position.x - now.x) * s, (previous.position.y - now.y) * s});
      commands.insert(e, SnapToPlace{});
    }
    remove_later<PreviousPosition>(commands, e, "PreviousPosition");
  }
  // Applied after the query because `set_offset` may insert a component directly into the world,
  // which must not happen while the query is walking it.
  for (auto [e, offset] : slides) set_offset(world, e, offset.x, offset.y);
}

void snap_window_to_place(World& world) {
  const float dt = frame_seconds(world);
  const float k = std::exp(-12.0f * dt);
  auto& commands = world.commands();
  std::vector<std::pair<Entity, Point>> offsets;
  for (auto [e, offset] :
       world.query<Entity, engine::Opt<const VisualOffset>>(engine::With<SnapToPlace>{})) {
    const float x = offset ? px_or_zero(offset->x) : 0.0f;
    const float y = offset ? px_or_zero(offset->y) : 0.0f;
    // A NaN counts as farther than half a pixel.
    if (!(std::abs(x) <= 0.5f) || !(std::abs(y) <= 0.5f)) {
      // For dt = 0.01 an offset of 100 becomes (100 - 40) * 0.887, about 53. Above 0.025 s the
      // pull overshoots and flips the sign, but the decay `k` still leaves the result smaller than
      // before; the pull alone would make it grow above 0.05 s.
      offsets.emplace_back(
          e, Point{(x + (0.0f - x) * 40.0f * dt) * k, (y + (0.0f - y) * 40.0f * dt) * k});
    } else {
      // An exact zero is written, so no remainder of up to half a pixel stays once the slide is
      // over.
      offsets.emplace_back(e, Point{0.0f, 0.0f});
      remove_later<SnapToPlace>(commands, e, "SnapToPlace");
    }
  }
  for (auto [e, p] : offsets) set_offset(world, e, p.x, p.y);
}

}  // namespace game_ui::window
