/*
 * Toggles windows between full height and title bar. The event observer picks the direction, sets
 * the minimum height at once and queues a MinimizeAnimation; the per-frame system then moves the
 * height and queues removal of the finished components. UIWindowMinimized links the two: it
 * remembers the height to return to, and its presence makes the next event a restore.
 */
#include "game_ui/window/minimize.hpp"

#include <chrono>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/node.hpp>

#include "game_ui/window/add.hpp"
#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"

namespace game_ui::window {

namespace {

using engine::Entity;
using engine::On;
using engine::World;
using engine::ui::Length;
using engine::ui::Node;

// The window's body (child 1), or null.
Entity body_of(World& world, Entity window) {
  const auto* children = world.children(window);
  return children && children->size() > 1 ? (*children)[1] : Entity::null();
}

void set_body_visibility(World& world, Entity window, engine::Visibility visibility) {
  if (auto body = world.get_mut<Node>(body_of(world, window));
      body && body->visibility != visibility) {
    body.edit().visibility = visibility;
  }
}

}  // namespace

void on_minimize_window(World& world, On<MinimizeUIWindow>& minimize) {
  const Entity window = find_window(world, minimize->window);
  auto node = world.get_mut<Node>(window);
  if (!node) return;
  auto& commands = world.commands();
  // The restore uses the remembered height, not the current one, so a window caught halfway
  // through shrinking still returns to its full height.
  if (const auto* minimized = world.get<UIWindowMinimized>(window)) {
    set_body_visibility(world, window, engine::Visibility::Inherited);
    node.edit().style.min_height = Length::px(kMinWindowHeight);
    commands.insert(window, MinimizeAnimation{minimized->height, false});
    return;
  }
  const float height = px_or_zero(node->style.height);
  node.edit().style.min_height = Length::px(kMinimizedHeight);
  commands.insert(window, UIWindowMinimized{height}, MinimizeAnimation{kMinimizedHeight, true});
}

void animate_minimize_window(World& world) {
  const auto* time = world.resource<engine::Time>();
  const float step = time ? std::chrono::duration<float, std::milli>(time->delta()).count() : 0.0f;
  auto& commands = world.commands();
  std::vector<std::pair<Entity, MinimizeAnimation>> finished;
  for (auto [e, node, animation] : world.query<Entity, Node, const MinimizeAnimation>()) {
    const float current = px_or_zero(node->style.height);
    // Shrinking goes in steps: from 100 towards 12 with 16 ms frames the height runs 84, 68, 52,
    // 36, 20, 4 and is then set to 12. A restore starts below its target, so the difference is
    // negative and it lands at once.
    if (current - animation.target_height > 0.5f) {
      node.edit().style.height = Length::px(current - step);
      continue;
    }
    node.edit().style.height = Length::px(animation.target_height);
    finished.emplace_back(e, animation);
  }
  // Handled after the query, since hiding a body edits a Node and the loop above iterates over
  // nodes.
  for (auto [e, animation] : finished) {
    remove_later<MinimizeAnimation>(commands, e, "MinimizeAnimation");
    if (animation.minimizing) {
      set_body_visibility(world, e, engine::Visibility::Hidden);
    } else {
      remove_later<UIWindowMinimized>(commands, e, "UIWindowMinimized");
    }
  }
}

}  // namespace game_ui::window
