// A headless app with the UI plugin for tests: fixed-width text (8 x 16
// logical pixels a character), an 800 x 600 viewport, input fed through the
// input plugin as the window would feed it (taken in at the next frame's
// start), and helpers that spawn nodes and log pointer events as "Click b"
// or "Click dialog (bubbled)".
#pragma once

#include <memory>
#include <string>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/testing/input.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/plugin.hpp>

#include "support/test_app.hpp"

namespace ui_fixture {

using namespace engine::ui;
using engine::Entity;
using engine::World;

/// A style in one expression: `S().size(100, 50).abs(10, 20)`.
struct S {
  Style s;
  S& size(float w, float h) {
    s.width = px(w);
    s.height = px(h);
    return *this;
  }
  S& w(Length l) {
    s.width = l;
    return *this;
  }
  S& h(Length l) {
    s.height = l;
    return *this;
  }
  S& abs(float left, float top) {
    s.position_type = PositionType::Absolute;
    s.left = px(left);
    s.top = px(top);
    return *this;
  }
  S& column() {
    s.flex_direction = FlexDirection::Column;
    return *this;
  }
  S& border(float b) {
    s.border = Edges::all(px(b));
    return *this;
  }
  S& padding(float p) {
    s.padding = Edges::all(px(p));
    return *this;
  }
  S& scroll_y() {
    s.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
    return *this;
  }
  S& clip() {
    s.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
    return *this;
  }
  S& none() {
    s.display = Display::None;
    return *this;
  }
  S& grow(float g) {
    s.flex_grow = g;
    return *this;
  }
  S& shrink(float f) {
    s.flex_shrink = f;
    return *this;
  }
  operator Style() const { return s; }
  operator Node() const { return Node{s}; }
};

class UiApp : public test_support::AppHelpers<UiApp> {
 public:
  UiApp() {
    test_support::set_up(t)
        .fixed_width_text()
        .plugins(engine::InputPlugin{}, UiPlugin{})
        .viewport(800, 600);
  }

  /// A node under `parent` (a root when null), with extra components.
  template <class... C>
  Entity node(Entity parent, Node n, C&&... extra) {
    const Entity e = world().spawn(std::move(n), std::forward<C>(extra)...);
    if (!parent.is_null()) world().add_child(parent, e);
    return e;
  }

  void step() { t.step(); }
  /// Moves the pointer; the next frame takes it in.
  void move(float x, float y) { engine::testing::move_pointer(world(), x, y); }
  void leave() { engine::testing::pointer_leaves(world()); }
  void down(engine::MouseButton b = engine::MouseButton::Left) {
    engine::testing::press_button(world(), b);
  }
  void up(engine::MouseButton b = engine::MouseButton::Left) {
    engine::testing::release_button(world(), b);
  }
  void key(engine::KeyCode k, bool repeat = false) {
    engine::testing::press_key(world(), k, repeat);
  }
  void key_up(engine::KeyCode k) { engine::testing::release_key(world(), k); }
  void type(std::string text) { engine::testing::type_text(world(), std::move(text)); }

  /// Logs every pointer event that reaches `e` as "<Event> <name>", with
  /// " (bubbled)" when it began on another entity.
  void log_events(Entity e, std::string name) {
    watch<Over>(e, name, "Over");
    watch<Out>(e, name, "Out");
    watch<Press>(e, name, "Press");
    watch<Release>(e, name, "Release");
    watch<Click>(e, name, "Click");
    watch<DragStart>(e, name, "DragStart");
    watch<Drag>(e, name, "Drag");
    watch<DragEnd>(e, name, "DragEnd");
    watch<DragCancel>(e, name, "DragCancel");
    watch<Scroll>(e, name, "Scroll");
  }

  engine::testing::TestApp t;

 private:
  template <class E>
  void watch(Entity e, const std::string& name, const char* what) {
    world().observe<Pointer<E>>(
        e, [entry = std::string(what) + " " + name](World& w, engine::On<Pointer<E>>& on) {
          engine::testing::log_event(
              w, on.target() == on.original_target() ? entry : entry + " (bubbled)");
        });
  }
};

}  // namespace ui_fixture
