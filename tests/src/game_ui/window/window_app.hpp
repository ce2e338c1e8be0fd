// A headless in-game screen for window tests: the input, UI and window
// plugins over an 800 x 400 viewport with fixed-width text, and the two
// docks the in-game screen makes (left panel x 0..184, right panel x
// 600..784, both the full 400 pixels high; the left dock made first with
// `Index` 1, the right one second with `Index` 0). Input goes through the
// engine as the window would feed it; each frame lays out what it changed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/testing/input.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/plugin.hpp>

#include "game_ui/window/components.hpp"
#include "game_ui/window/events.hpp"
#include "game_ui/window/plugin.hpp"
#include "support/test_app.hpp"

namespace window_tests {

using namespace game_ui::window;
using engine::Entity;
using engine::World;
using engine::ui::ComputedNode;
using engine::ui::Length;
using engine::ui::Node;
using engine::ui::Point;

inline constexpr float kDockHeight = 400;
inline constexpr float kLeftX = 92;    // middle of the left dock
inline constexpr float kRightX = 692;  // middle of the right dock

class WindowApp : public test_support::AppHelpers<WindowApp> {
 public:
  WindowApp() {
    test_support::set_up(t)
        .fixed_width_text()
        .plugins(engine::InputPlugin{}, engine::ui::UiPlugin{}, UIWindowPlugin{})
        .viewport(800, kDockHeight);
    Node screen;
    screen.style.width = Length::percent(100);
    screen.style.height = Length::percent(100);
    const Entity root = world().spawn(screen);
    left_panel = panel(root, 0);
    right_panel = panel(root, 600);
    left_id = DockId::next(world());
    left_dock = dock(left_panel, left_id, 1);
    right_id = DockId::next(world());
    right_dock = dock(right_panel, right_id, 0);
  }

  void step(int frames = 1) { t.step_frames(frames); }

  /// A window added through `AddUIWindow` for content `height` pixels high;
  /// it exists at once (the observer's commands apply when it returns).
  Entity add(std::string title, std::size_t height, std::vector<Entity> buttons = {}) {
    const Entity content = world().spawn(Node{});
    world().trigger(AddUIWindow{std::move(title), std::move(buttons), content, height});
    return window_of(content);
  }

  /// The window holding `content`, or null.
  Entity window_of(Entity content) {
    const auto* ref = world().get<UiWindowRef>(content);
    if (!ref) return Entity::null();
    for (auto [e, w] : world().query<Entity, const UIWindow>())
      if (w.id == ref->window) return e;
    return Entity::null();
  }

  /// A window spawned directly, the way other screens spawn theirs: `Index`
  /// and `UIWindow`, a height (automatic when negative), no title bar.
  Entity spawn_direct(Entity dock, DockId id, std::size_t index, float height) {
    Node n;
    n.style.width = Length::px(180);
    n.style.height = height < 0 ? Length::automatic() : Length::px(height);
    n.style.min_height = Length::px(32);
    n.style.flex_direction = engine::ui::FlexDirection::Column;
    const Entity e = world().spawn(n, UIWindow{WindowId::next(world()), id}, Index{index});
    if (height < 0) {
      Node filler;
      filler.style.height = Length::px(90);
      world().add_child(e, world().spawn(filler));
    }
    world().add_child(dock, e);
    return e;
  }

  const UIWindow& identity(Entity window) { return *world().get<UIWindow>(window); }
  std::size_t index(Entity window) { return world().get<Index>(window)->value; }
  Entity child(Entity e, std::size_t i) { return (*world().children(e))[i]; }
  std::vector<Entity> children(Entity e) {
    const auto* c = world().children(e);
    return c ? c->list : std::vector<Entity>{};
  }
  Entity title_bar(Entity window) { return child(window, 0); }
  Entity handle(Entity window) { return child(window, 2); }
  /// body -> scroll view -> scroller.
  Entity scroller(Entity window) { return child(child(child(window, 1), 0), 0); }
  float height(Entity e) { return computed(e).size.height; }
  float top(Entity e) { return computed(e).position.y; }
  Length height_setting(Entity e) { return world().get<Node>(e)->style.height; }

  /// Moves to (`x`, `y`), presses and releases, each in a frame of its own.
  void press_release_at(float x, float y) {
    move(x, y);
    press();
    release();
  }
  /// Presses at `from`, moves one pixel to start the drag, then to `to`.
  void drag_to(Point from, Point to) {
    move(from.x, from.y);
    press();
    move(from.x, from.y + 1);
    move(to.x, to.y);
  }
  /// The centre of a node as last laid out (logical = physical at scale 1).
  Point centre(Entity e) { return computed(e).center(); }

  engine::testing::TestApp t;
  Entity left_panel, right_panel, left_dock, right_dock;
  DockId left_id, right_id;

 private:
  Entity panel(Entity root, float x) {
    Node n;
    n.style.position_type = engine::ui::PositionType::Absolute;
    n.style.left = Length::px(x);
    n.style.top = Length::px(0);
    n.style.width = Length::px(184);
    n.style.height = Length::percent(100);
    const Entity e = world().spawn(n);
    world().add_child(root, e);
    return e;
  }
  Entity dock(Entity parent, DockId id, std::size_t index) {
    Node n;
    n.style.width = Length::percent(100);
    n.style.height = Length::percent(100);
    n.style.flex_direction = engine::ui::FlexDirection::Column;
    const Entity e = world().spawn(n, UIWindowDock{id}, Index{index});
    world().add_child(parent, e);
    return e;
  }
};

}  // namespace window_tests
