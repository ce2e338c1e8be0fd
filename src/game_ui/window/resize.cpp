#include "game_ui/window/resize.hpp"

#include <algorithm>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/plugin.hpp>

#include "game_ui/window/add.hpp"
#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"
#include "player/interaction/mode.hpp"

namespace game_ui::window {

namespace {

using engine::Entity;
using engine::On;
using engine::World;
using namespace engine::ui;

// The height setting a candidate gets when `amount` is taken from it. A
// pixel setting loses the amount; a window without one gives from its
// laid-out height, and never goes below the minimum that way, so a window
// of automatic height is not given a negative one.
float reduced(const ResizeCandidate& c, float amount) {
  if (c.setting) return std::max(*c.setting - amount, 0.0f);
  return std::max(c.laid_out - amount, kMinWindowHeight);
}

void set_cursor(World& world, engine::SystemCursor icon) {
  if (auto window = world.resource_mut<engine::PrimaryWindow>();
      window && window->cursor_icon != icon) {
    window.edit().cursor_icon = icon;
  }
}

bool minimized(const World& world, Entity window) { return world.has<UIWindowMinimized>(window); }

// While the player chooses a target the crosshair stays, whatever the pointer passes over.
bool targeting(const World& world) {
  const auto* mode = world.resource<player::interaction::mode::InteractionMode>();
  return mode && mode->is_targeting();
}

// The one window with a resize in progress, or null for none or several.
Entity resizing_window(World& world) {
  if (auto found = world.query<Entity>(engine::With<ResizeIntent>{}).single()) return *found;
  return Entity::null();
}

void set_height(World& world, Entity e, float height) {
  const Length wanted = Length::px(height);
  if (auto node = world.get_mut<Node>(e); node && node->style.height != wanted)
    node.edit().style.height = wanted;
}

}  // namespace

ResizePlan plan_resize(float requested, float start, float dock, float others,
                       std::span<const ResizeCandidate> below) {
  ResizePlan plan;
  plan.candidates.resize(below.size());
  if (requested < kMinWindowHeight) return plan;
  if (requested + others <= dock) {
    plan.height = requested;
    return plan;
  }
  float total = 0;
  for (const ResizeCandidate& c : below) {
    const float slack = c.laid_out - kMinWindowHeight;
    if (slack >= 0) total += slack;
  }
  if (total <= 0) {
    if (start + others < dock) plan.height = dock - others;
    return plan;
  }
  float rest = requested + others - dock;
  for (std::size_t i = 0; i < below.size() && rest > 0; ++i) {
    const float slack = below[i].laid_out - kMinWindowHeight;
    if (!(slack > 0)) continue;  // nothing to give; a window below the minimum is not a candidate
    const float amount = slack - rest > 0 ? rest : slack;
    plan.candidates[i] = reduced(below[i], amount);
    rest -= amount;
  }
  // A dock already overfull with the other windows must not push this one
  // below the minimum, let alone below zero.
  plan.height = std::max(requested - rest, kMinWindowHeight);
  return plan;
}

void on_over_resize_handle(World& world, On<Pointer<Over>>& over) {
  over.stop_propagation();
  if (minimized(world, world.parent(over.target())) || targeting(world)) return;
  set_cursor(world, engine::SystemCursor::RowResize);
}

void on_out_resize_handle(World& world, On<Pointer<Out>>& out) {
  out.stop_propagation();
  if (minimized(world, world.parent(out.target())) || targeting(world)) return;
  set_cursor(world, engine::SystemCursor::Default);
}

void on_resize_start(World& world, On<Pointer<DragStart>>& start) {
  start.stop_propagation();
  const Entity window = world.parent(start.target());
  const auto* node = world.get<ComputedNode>(window);
  if (!node || minimized(world, window)) return;
  const float height = logical_height(*node);
  world.commands().insert(window, ResizeIntent{height, height});
}

void on_resize_change(World& world, On<Pointer<Drag>>& drag) {
  const Entity window = resizing_window(world);
  if (window.is_null()) return;
  drag.stop_propagation();
  auto intent = world.get_mut<ResizeIntent>(window);
  intent.edit().height = intent->start_height + drag->event.distance.y;
}

void on_resize_end(World& world, On<Pointer<DragEnd>>& end) {
  const Entity window = resizing_window(world);
  if (window.is_null()) return;
  end.stop_propagation();
  remove_later<ResizeIntent>(world.commands(), window, "ResizeIntent");
}

void resize_window(World& world) {
  auto found = world.query<Entity, const ResizeIntent, const UIWindow, const Index>().single();
  if (!found) return;
  const auto [window, intent, identity, own_index] = *found;
  const ResizeIntent want = intent;
  const UIWindow me = identity;
  const std::size_t my_index = own_index.value;

  const auto* dock = world.get<ComputedNode>(get_dock_by_id(world, me.dock_id));
  if (!dock) return;
  float others = 0;
  std::vector<DockedWindow> below;
  for (auto [e, w, index, node] :
       world.query<Entity, const UIWindow, const Index, const ComputedNode>()) {
    if (w.dock_id != me.dock_id || e == window) continue;
    others += logical_height(node);
    if (index.value > my_index) below.push_back({e, w, index.value});
  }
  // Bottom-most first; equal indices keep the query's order.
  std::stable_sort(below.begin(), below.end(), [](const DockedWindow& a, const DockedWindow& b) {
    return a.position > b.position;
  });
  std::vector<ResizeCandidate> candidates;
  for (const DockedWindow& w : below) {
    const auto* node = world.get<Node>(w.entity);
    const bool px = node && node->style.height.kind == Length::Kind::Px;
    candidates.push_back({logical_height(*world.get<ComputedNode>(w.entity)),
                          px ? std::optional(node->style.height.value) : std::nullopt});
  }

  const ResizePlan plan =
      plan_resize(want.height, want.start_height, logical_height(*dock), others, candidates);
  for (std::size_t i = 0; i < below.size(); ++i) {
    if (plan.candidates[i]) set_height(world, below[i].entity, *plan.candidates[i]);
  }
  if (plan.height) set_height(world, window, *plan.height);
}

}  // namespace game_ui::window
