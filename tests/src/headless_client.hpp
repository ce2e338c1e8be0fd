// The whole client assembled headless (no window, no renderer) in a test
// app with a manual clock, logging into a folder of its own.
#pragma once

#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include "client_app.hpp"
#include "core/game_state.hpp"
#include "src/temp_dir.hpp"

namespace client_tests {

struct HeadlessClient {
  test_files::TempDir log_folder;
  engine::testing::TestApp t;

  HeadlessClient() { client_app::build_client_app(t.app(), {.windowed = false, .log_folder = log_folder.path}); }

  engine::World& world() { return t.world(); }

  /// Asks for `state` and runs the frame that enters it.
  void enter(core::GameState state) {
    engine::set_next_state(world(), state);
    t.step();
  }

  /// The one entity with `Marker`, or null.
  template <class Marker>
  engine::Entity single() {
    auto found = world().query<engine::Entity>(engine::With<Marker>{}).single();
    return found ? std::get<0>(*found) : engine::Entity::null();
  }
};

}  // namespace client_tests
