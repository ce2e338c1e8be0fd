/*
 * Runs the core plugin in a headless app and checks its work in the different game states:
 * collecting the configurations, advancing animators, sending pings, cleaning up a session and
 * sweeping sheets. The fixture sets the state, the loading flags and the asset server before it
 * adds the plugin, and the tests then move simulated time by steps. Background loads take real
 * time, so waiting for them goes through a polling helper instead of a fixed number of frames.
 */
#include "core/plugin.hpp"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>
#include <engine/app/app.hpp>
#include <engine/assets/server.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>

#include "core/animation.hpp"
#include "core/asset_loading.hpp"
#include "core/game_state.hpp"
#include "core/session.hpp"
#include "core/sheet_eviction.hpp"
#include "core/spells.hpp"
#include "core/status.hpp"
#include "core/systems.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "src/core/config_folder.hpp"
#include "support/log_capture.hpp"

namespace {

using core::GameState;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A headless app with the core plugin, started in `LoadingAssets` from a
// working directory that holds the configuration files.
struct CoreApp : testing::Test {
  core_tests::ConfigFolder folder;
  core_tests::WorkingDirectory cwd{folder.dir.path()};
  engine::testing::TestApp t;

  // `assets_flags` decides whether the loads may be collected: without `GameAssetsLoaded` they
  // finish but no sprite model appears.
  explicit CoreApp(bool assets_flags = true) {
    t.app().init_state(GameState::LoadingAssets);
    if (assets_flags) t.insert_resource(core::assets::GameAssetsLoaded{});
    t.insert_resource(engine::assets::AssetServer(folder.assets()));
    t.app().add_plugin<core::CorePlugin>();
  }

  engine::World& world() { return t.world(); }
  GameState state() { return *engine::current_state<GameState>(world()); }

  // Frames until `done`, giving the background loads real time to finish.
  template <class F>
  void step_until(F done) {
    ASSERT_TRUE(engine::testing::step_until(t, done));
  }
  void enter(GameState s) {
    // This just requests the state; the frame that follows carries the change out, so the check
    // comes after it.
    engine::set_next_state(world(), s);
    t.step();
    ASSERT_EQ(state(), s);
  }
  void loaded() {
    step_until([&] { return state() == GameState::LoginScreen; });
  }
};

TEST_F(CoreApp, LoadsTheConfigurationsThenShowsTheLoginScreen) {
  support::LogCapture log;
  loaded();
  EXPECT_TRUE(world().has_resource<core::sprite::Appearances>());
  EXPECT_TRUE(world().has_resource<core::items::ItemConfigs>());
  EXPECT_FALSE(world().has_resource<core::assets::LoadTasks>());
  EXPECT_FALSE(world().has_resource<core::assets::GameAssetsLoaded>());

  // Both pollers are off from now on.
  auto polls = [&] {
    return std::ranges::count(log.texts("core::assets", spdlog::level::info), "pooling load tasks");
  };
  // Taken after loading, so polls logged on the way are already counted and one more second must
  // add none.
  const auto before = polls();
  t.step_for(seconds{1});
  EXPECT_EQ(polls(), before);
}

TEST_F(CoreApp, ObserversFillTheSpellBookAndStatusesInAnyState) {
  network::events::SpellListReceived list;
  list.spells = {{7, "Light", "utevo lux", 1, 1, false, core::spells::SpellGroup::Support}};
  world().trigger(list);
  network::events::PlayerStatusUpdated status;
  status.status = 0b1001;
  world().trigger(status);
  // No frame has run yet, so both observers did their work inside `trigger`.
  EXPECT_EQ(state(), GameState::LoadingAssets);
  EXPECT_EQ(world().res<core::spells::SpellBook>().spells, list.spells);
  EXPECT_EQ(world().res<core::status::PlayerStatuses>().flags, 0b1001U);
}

TEST_F(CoreApp, AnimatorsAdvanceOnlyInTheGame) {
  core::sprite::SpriteConfig config;
  config.pattern_x = config.pattern_y = config.pattern_z = config.layers = 1;
  config.sprite_ids = {1, 2};
  config.animation = {core::sprite::UniformAnimation{2, milliseconds{100}, {}}};
  const auto shared = std::make_shared<const core::sprite::SpriteConfig>(config);
  const auto e = world().spawn(core::animation::SpriteAnimator(shared, 0, 0, 0));
  loaded();
  t.step_for(seconds{1});
  EXPECT_EQ(world().get<core::animation::SpriteAnimator>(e)->phase, 0U);
  enter(GameState::InGame);
  // 110 ms ends the first 100 ms phase and stays short of 200 ms, so the animator is in phase 1.
  t.step_for(milliseconds{110});
  EXPECT_EQ(world().get<core::animation::SpriteAnimator>(e)->phase, 1U);
}

TEST_F(CoreApp, OnlyLeavingTheGameCleansTheSessionUp) {
  loaded();
  struct Case {
    GameState left;
    bool cleaned;
  };
  // A connection lost while connecting goes back without a clean-up.
  for (const auto c : {Case{GameState::Connecting, false}, Case{GameState::InGame, true}}) {
    // Both rounds start from the login screen and return to it, so the state left is what differs.
    // The values are set after entering it, which leaves the way back as the step that may clear
    // them.
    enter(c.left);
    world().insert_resource(core::session::ActiveCharacter{12});
    world().insert_resource(core::status::PlayerStatuses{0b11});
    world().res<core::systems::PingState>().value->store(850);
    enter(GameState::LoginScreen);
    // Comparing "was reset" with `cleaned` lets the same three checks demand a reset after
    // `InGame` and untouched values after `Connecting`.
    EXPECT_EQ(!world().has_resource<core::session::ActiveCharacter>(), c.cleaned)
        << fmt::to_string(c.left);
    EXPECT_EQ(world().res<core::status::PlayerStatuses>().flags == 0, c.cleaned)
        << fmt::to_string(c.left);
    EXPECT_EQ(world().res<core::systems::PingState>().value->load() == 0, c.cleaned)
        << fmt::to_string(c.left);
  }
}

// The flags' resource is held back, so the loads finish while nothing collects them.
struct CoreAppLoadingHeld : CoreApp {
  CoreAppLoadingHeld() : CoreApp(false) {}
};

TEST_F(CoreAppLoadingHeld, SheetSweepsStartASecondAfterTheSpriteModel) {
  t.step_for(seconds{3});
  // Waits in real time without running a frame, so the step after it meets finished loads and
  // shows that they stay uncollected without the flags.
  ASSERT_TRUE(engine::testing::wait_until([&] {
    const auto& tasks = world().res<core::assets::LoadTasks>();
    return tasks.sprites.is_finished() && tasks.sheets.is_finished() && tasks.items.is_finished();
  }));
  t.step();
  ASSERT_FALSE(world().has_resource<core::sprite::Appearances>());
  world().insert_resource(core::assets::GameAssetsLoaded{});
  step_until([&] { return world().has_resource<core::sprite::Appearances>(); });
  // Sweeps note loaded groups, so the image has to be requested here or `last_use` would stay
  // empty whatever the timing.
  world().res<core::sprite::Appearances>().get_sheet("ground");

  // Three seconds went by before the model, yet the first sweep waits a
  // second of its own.
  const auto& last_use = world().res<core::sheet_eviction::SheetEviction>().last_use;
  // 900 ms is short of the one-second period; another 150 ms makes 1050 ms and passes it once.
  t.step_for(milliseconds{900});
  EXPECT_TRUE(last_use.empty());
  t.step_for(milliseconds{150});
  EXPECT_TRUE(last_use.contains("ground"));
}

TEST(CorePluginResources, ValuesInsertedBeforehandAreKept) {
  engine::testing::TestApp t;
  const core::systems::PingState shared;
  t.insert_resource(shared);
  t.insert_resource(core::status::PlayerStatuses{5});
  t.app().add_plugin<core::CorePlugin>();
  // Compares the pointers, not the numbers: the plugin must keep the very counter that was
  // inserted, as other holders share it.
  EXPECT_EQ(t.world().res<core::systems::PingState>().value, shared.value);
  EXPECT_EQ(t.world().res<core::status::PlayerStatuses>().flags, 5U);
  EXPECT_FALSE(t.world().res<core::spells::SpellBook>().spells.has_value());
  EXPECT_TRUE(t.world().res<core::sheet_eviction::SheetEviction>().last_use.empty());
}

}  // namespace

namespace {

TEST_F(CoreApp, PingsGoOutOnlyInTheGame) {
  int pings = 0;
  world().add_observer<network::systems::SendMessage>(
      [&pings](engine::World&, engine::On<network::systems::SendMessage>&) { ++pings; });
  loaded();
  t.step_for(seconds{3});
  EXPECT_EQ(pings, 0);
  enter(GameState::InGame);
  // The timer's period is two seconds, so 2100 ms hold one ping and the next would be due at four.
  t.step_for(milliseconds{2100});
  EXPECT_EQ(pings, 1);
}

}  // namespace
