// The game's interface headless in the game, as the client builds it, in a
// window of a chosen logical size: the in-game screen is built in the first
// frame. Helpers find the screen's nodes by marker and read their laid-out
// sizes in logical pixels.
#pragma once

#include <engine/ecs/query.hpp>
#include <engine/ui/node.hpp>

#include "src/game_ui/toolkit_app.hpp"

namespace hud_tests {

using engine::Entity;
using engine::World;

struct HudApp : toolkit_tests::ToolkitApp {
  explicit HudApp(float width = 1280, float height = 720) : ToolkitApp(core::GameState::InGame) {
    world().insert_resource(engine::ui::UiViewport{{width, height}, 1});
    // One frame lays the screen out in the new window, the next sizes the
    // game view from that layout, the last lays that out.
    t.step_frames(3);
  }

  /// The one entity with `Marker`, or null.
  template <class Marker>
  Entity single() {
    auto found = world().query<Entity>(engine::With<Marker>{}).single();
    return found ? *found : Entity::null();
  }

  /// The laid-out size of `e` in logical pixels.
  engine::ui::Size size(Entity e) {
    const auto& c = computed(e);
    return {c.size.width * c.inverse_scale_factor, c.size.height * c.inverse_scale_factor};
  }
  template <class Marker>
  engine::ui::Size size_of() {
    return size(single<Marker>());
  }
};

}  // namespace hud_tests
