// The whole client assembled headless (no window, no renderer) in a test
// app with a manual clock, logging into a folder of its own. Its web
// requests go to a closed port on the loopback interface, never outside,
// and the version check started with the app has ended before the test
// does, so no request is still running while the process exits.
#pragma once

#include <chrono>
#include <thread>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>

#include "client_app.hpp"
#include "config.hpp"
#include "core/game_state.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/settings/persistence.hpp"
#include "network/version_systems.hpp"
#include "src/temp_dir.hpp"

namespace client_tests {

/// Aims the client's web requests at a loopback port nothing listens on.
inline void aim_at_no_site(engine::World& world) {
  config::ClientConfig settings;
  settings.site_url = "http://127.0.0.1:1";
  world.insert_resource(std::move(settings));
}

/// Steps frames until the running version check has been collected.
inline void finish_version_check(engine::testing::TestApp& t) {
  EXPECT_TRUE(engine::testing::step_until(t, [&] {
    return !t.world().has_resource<network::version::VersionCheckTask>();
  })) << "the version check never ended";
}

struct HeadlessClient {
  test_files::TempDir log_folder;
  engine::testing::TestApp t;

  HeadlessClient() {
    aim_at_no_site(t.world());
    // The player's own settings file is never read or written by a test.
    t.world().insert_resource(
        game_ui::settings::persistence::SettingsPath{log_folder.path / "settings.json"});
    client_app::build_client_app(t.app(), {.windowed = false, .log_folder = log_folder.path});
  }
  ~HeadlessClient() { finish_version_check(t); }
  HeadlessClient(const HeadlessClient&) = delete;
  HeadlessClient& operator=(const HeadlessClient&) = delete;

  engine::World& world() { return t.world(); }

  /// Asks for `state` and runs the frame that enters it.
  void enter(core::GameState state) {
    engine::set_next_state(world(), state);
    t.step();
  }

  /// For tests that stand in their own game-view node of a known size:
  /// from now on, the game view of the in-game screen is not marked as one,
  /// so theirs stays the only one.
  void keep_own_game_view() {
    world().add_observer<engine::OnInsert<game_ui::game_overlay::GameViewport>>(
        [](engine::World& w,
           engine::On<engine::OnInsert<game_ui::game_overlay::GameViewport>>& inserted) {
          w.commands().remove<game_ui::game_overlay::GameViewport>(inserted.target());
        });
  }

  /// The one entity with `Marker`, or null.
  template <class Marker>
  engine::Entity single() {
    auto found = world().query<engine::Entity>(engine::With<Marker>{}).single();
    return found ? *found : engine::Entity::null();
  }
};

}  // namespace client_tests
