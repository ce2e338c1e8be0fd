// The engine's test app as a test asks for it: `set_up(t)` names the
// features one after another (frames of a length, a starting state, the
// plugins, text of a fixed width, a viewport, the renderer over an asset
// folder) and each acts on the app at once, so the order written is the
// order plugins and resources go in. `AppHelpers` gives a fixture that owns
// such an app the questions and input every UI test asks for. Only the
// engine is known here: the client's features live in client_test_app.hpp.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <engine/assets/plugin.hpp>
#include <engine/ecs/query.hpp>
#include <engine/render/plugin.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/input.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/time/clock.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/plugin.hpp>

#include "support/world_queries.hpp"

namespace test_support {

/// The engine's features; `Self` is the builder a chain returns, so a
/// builder with more features (the client's) keeps its own in the chain.
template <class Self>
class BasicAppBuilder {
 public:
  explicit BasicAppBuilder(engine::testing::TestApp& t) : t_(t) {}

  /// Every frame `step()` runs is `length` long.
  Self& frames_of(engine::Nanos length) {
    t_.set_frame_length(length);
    return self();
  }
  /// The app's state machine of `S`, starting in `state`.
  template <class S>
  Self& starting_in(S state) {
    t_.app().init_state(state);
    return self();
  }
  template <class... P>
  Self& plugins(P&&... plugins) {
    t_.app().add_plugins(std::forward<P>(plugins)...);
    return self();
  }
  template <class R>
  Self& resource(R value) {
    t_.insert_resource(std::move(value));
    return self();
  }
  /// Text measured at 8 x 16 logical pixels a character instead of by a
  /// font, so layouts are known to the pixel without a renderer.
  Self& fixed_width_text() {
    return resource(
        engine::ui::UiTextMeasurer{std::make_shared<engine::ui::FixedWidthMeasurer>(8, 16)});
  }
  /// A window of `width` x `height` logical pixels at `scale`, as the UI
  /// tree sees it.
  Self& viewport(float width, float height, float scale = 1) {
    return resource(engine::ui::UiViewport{{width, height}, scale});
  }
  /// The renderer over the asset folder `assets` (transform, visibility,
  /// asset and render plugins); with `window`, a window of that size on
  /// SDL's offscreen driver, without vsync, is the primary one.
  Self& with_renderer(const std::filesystem::path& assets,
                      std::optional<engine::WindowSettings> window = std::nullopt) {
    if (window) {
      window->present_mode = engine::PresentMode::AutoNoVsync;
      t_.app().add_plugins(engine::WindowPlugin(*window));
    }
    return plugins(engine::TransformPlugin{}, engine::VisibilityPlugin{},
                   engine::assets::AssetPlugin(assets), engine::render::RenderPlugin{});
  }
  /// Runs the first frame (start-up and the first update).
  void first_frame() { t_.step(); }

 protected:
  engine::testing::TestApp& app() { return t_; }

 private:
  Self& self() { return static_cast<Self&>(*this); }

  engine::testing::TestApp& t_;
};

class AppBuilder : public BasicAppBuilder<AppBuilder> {
 public:
  using BasicAppBuilder::BasicAppBuilder;
};

/// Sets up `t`, feature by feature.
inline AppBuilder set_up(engine::testing::TestApp& t) { return AppBuilder(t); }

/// What every fixture owning a test app `t` asks of it. `Self` names the
/// fixture, which keeps `t` among its own members, so what must outlive
/// the app (a folder, a peer) can be declared before it.
template <class Self>
class AppHelpers {
 public:
  engine::World& world() { return app().world(); }

  /// Requests `state` and runs the frame that enters it.
  template <class S>
  void enter(S state) {
    engine::set_next_state(world(), state);
    app().step();
  }

  void send(engine::InputEvent event) { engine::send_input_event(world(), std::move(event)); }
  /// Moves the pointer to (`x`, `y`) and runs a frame.
  void move(float x, float y) { engine::testing::hover_at(app(), x, y); }
  /// Presses `b` and runs a frame.
  void press(engine::MouseButton b = engine::MouseButton::Left) {
    engine::testing::press_button(world(), b);
    app().step();
  }
  /// Releases `b` and runs a frame.
  void release(engine::MouseButton b = engine::MouseButton::Left) {
    engine::testing::release_button(world(), b);
    app().step();
  }
  /// Presses and releases `b` where the pointer is, in one frame.
  void click_here(engine::MouseButton b = engine::MouseButton::Left) {
    engine::testing::click_here(app(), b);
  }
  /// Moves to (`x`, `y`) in one frame, then presses and releases `b` there
  /// in the next.
  void click_at(float x, float y, engine::MouseButton b = engine::MouseButton::Left) {
    engine::testing::click_at(app(), x, y, b);
  }
  /// `click_at` the middle of UI node `e` as last laid out.
  void click(engine::Entity e, engine::MouseButton b = engine::MouseButton::Left) {
    const auto p = engine::testing::node_centre(world(), e);
    click_at(p.x, p.y, b);
  }
  /// Moves the pointer onto the middle of UI node `e` as last laid out and
  /// runs a frame.
  void hover(engine::Entity e) {
    const auto p = engine::testing::node_centre(world(), e);
    move(p.x, p.y);
  }
  /// Presses `keys` together in one frame, then lets them go.
  void keys(std::initializer_list<engine::KeyCode> keys) { engine::testing::tap_keys(app(), keys); }

  const engine::ui::ComputedNode& computed(engine::Entity e) {
    return *world().template get<engine::ui::ComputedNode>(e);
  }

  /// The entities carrying `C`, in spawn order.
  template <class C>
  std::vector<engine::Entity> all() {
    return world().template query<engine::Entity>(engine::With<C>{}).entities();
  }
  /// The one entity with `Marker`, or null.
  template <class Marker>
  engine::Entity single() {
    auto found = world().template query<engine::Entity>(engine::With<Marker>{}).single();
    return found ? *found : engine::Entity::null();
  }
  /// The entities below `root` (itself included) carrying `C`, in tree order.
  template <class C>
  std::vector<engine::Entity> find(engine::Entity root) {
    return find_below<C>(world(), root);
  }
  /// Every `E` triggered from now on, in order.
  template <class E>
  std::shared_ptr<std::vector<E>> record() {
    return record_events<E>(world());
  }

 private:
  engine::testing::TestApp& app() { return static_cast<Self&>(*this).t; }
};

}  // namespace test_support
