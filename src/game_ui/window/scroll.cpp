/*
 * Turns wheel input into a clamped vertical scroll offset by two routes. A dialog list handles its
 * own pointer event and stops it from spreading, while window content is scrolled once per Update
 * from the frame's collected wheel events. Both end in scrolled_offset and edit the node only when
 * the offset changes.
 */
#include "game_ui/window/scroll.hpp"

#include <algorithm>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>

#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"

namespace game_ui::window {

using engine::Entity;
using engine::World;
using namespace engine::ui;

// When the content is shorter than its view, max is negative and the result is 0: with max -50, a
// next of 10 passes the second test and yields max(-50, 0).
float scrolled_offset(float current, float dy, float max) {
  const float next = current + dy;
  if (next <= 0.0f) return 0.0f;
  if (next >= max) return std::max(max, 0.0f);
  return next;
}

// The sign flips because a positive wheel turn moves towards the start. From offset 100 with limit
// 150, a turn of -2 lines asks for 172 and gets 150.
float list_scrolled(float offset, float amount, bool lines, float limit) {
  return scrolled_offset(offset, lines ? -amount * kListLine : -amount, limit);
}

void scroll_dialog_list(World& world, engine::On<Pointer<Scroll>>& on) {
  on.stop_propagation();
  const Entity list = on.target();
  const auto* computed = world.get<ComputedNode>(list);
  auto node = world.get_mut<Node>(list);
  if (!computed || !node) return;
  // Multiplying by the inverse scale gives logical pixels, the unit of the offset: content 800 in
  // a view of 500 at 0.5 leaves 150 to scroll.
  const float limit =
      (computed->content_size.height - computed->size.height) * computed->inverse_scale_factor;
  const auto& wheel = on.event().event;
  const float offset = list_scrolled(node->scroll_position.y, wheel.y,
                                     wheel.unit == engine::MouseScrollUnit::Line, limit);
  if (offset != node->scroll_position.y) node.edit().scroll_position.y = offset;
}

void on_window_scroll(World& world) {
  const auto* input = world.resource<engine::InputState>();
  if (!input || input->wheel.empty()) return;
  Entity view = Entity::null();
  for (auto [e, hovered] : world.query<Entity, const Hovered>(engine::With<UIScrollableView>{})) {
    if (hovered.value) {
      view = e;
      break;
    }
  }
  const auto* children = world.children(view);
  if (!children || children->empty()) return;
  const Entity scroller = (*children)[0];
  auto node = world.get_mut<Node>(scroller);
  const auto* computed = world.get<ComputedNode>(scroller);
  if (!node || !computed) return;
  const float max =
      (computed->content_size.height - computed->size.height) * computed->inverse_scale_factor;
  // Each event starts from the offset the last one left, already clamped. At offset 0, one line up
  // and then one line down ends at 21, not 0.
  for (const engine::MouseWheel& wheel : input->wheel) {
    log()->info("{}", debug_vec2({-wheel.x, -wheel.y}));
    const float dy =
        wheel.unit == engine::MouseScrollUnit::Line ? -wheel.y * kScrollLine : -wheel.y;
    const float next = scrolled_offset(node->scroll_position.y, dy, max);
    if (next != node->scroll_position.y) node.edit().scroll_position.y = next;
  }
}

}  // namespace game_ui::window
