/*
 * Tests how sheet images that have gone unused are unloaded. A sweep notes the current real time
 * for loaded groups that are new to it or named by a `SheetUser` entity, drops entries idle for
 * 300 s and triggers `SheetEvicted` when it unloads an image. The fixture moves the clock, sweeps
 * and flushes in one helper, so a test reads as a list of times. An unloaded image stays away
 * until `get_sheet` asks for it, which starts a new record.
 */
#include "core/sheet_eviction.hpp"

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>

#include "core/sprite.hpp"
#include "src/core/sheet_folder.hpp"

namespace {

using core::sheet_eviction::SheetEvicted;
using core::sheet_eviction::SheetEviction;
using core::sheet_eviction::SheetUser;
using core::sprite::Appearances;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(StaleGroups, IdleForTheFullLimitAndNotInUse) {
  const std::unordered_map<std::string, nanoseconds> last_use{
      {"exact", seconds{0}}, {"almost", milliseconds{1}}, {"long ago", seconds{0} - seconds{9000}},
      {"drawn", seconds{0}}, {"future", seconds{301}},
  };
  // At 300 s "exact" has been idle for 300 s and goes, "almost" for 299.999 s and stays; "future"
  // gives minus one second, which is not stale. The expected names are in order although the map
  // has none.
  EXPECT_EQ(core::sheet_eviction::stale_groups(last_use, {"drawn"}, seconds{300}),
            (std::vector<std::string>{"exact", "long ago"}));
  // One nanosecond earlier "exact" misses the limit, and so does "drawn", which is not in use this
  // time.
  EXPECT_EQ(core::sheet_eviction::stale_groups(last_use, {}, seconds{300} - nanoseconds{1}),
            (std::vector<std::string>{"long ago"}));
}

// A sprite model with the groups "ground" and "creatures", swept by hand on a
// real-time clock the test moves.
struct Sweep : testing::Test {
  core_tests::SheetFolder folder{"ground.png", "creatures.png"};
  engine::World world;
  std::vector<std::string> evicted;

  Sweep() {
    core::sprite::SheetMap sheets;
    sheets.emplace("ground", core::sprite::SpriteSheet{"ground.png", {4, 4}, {32, 32}});
    sheets.emplace("creatures", core::sprite::SpriteSheet{"creatures.png", {4, 4}, {64, 64}});
    world.insert_resource(Appearances{{}, std::move(sheets), folder.server()});
    world.insert_resource(engine::Time{});
    world.insert_resource(SheetEviction{});
    world.add_observer<SheetEvicted>([this](engine::World&, engine::On<SheetEvicted>& on) {
      evicted.push_back(on->group + ":" + on->sheet_name);
    });
  }

  const Appearances& model() { return world.res<Appearances>(); }
  // Asks without requesting: `get_sheet` would load the image and change the answer.
  bool loaded(const std::string& group) { return model().sheets.at(group).has_texture(); }
  const auto& last_use() { return world.res<SheetEviction>().last_use; }

  /// Moves real time to `at` and sweeps, applying its commands.
  void sweep_at(nanoseconds at) {
    // `at` is a point on the clock, not a step, and has to be set before the sweep, which reads
    // the time from this resource.
    world.res_mut<engine::Time>().edit().update(at);
    core::sheet_eviction::sweep_sheets(world);
    world.flush();
  }
  /// One sweep per second of real time, from `from` to `to` seconds.
  void sweep_each_second(int from, int to) {
    for (int s = from; s <= to; ++s) sweep_at(seconds{s});
  }
};

TEST_F(Sweep, GroupDrawnContinuouslyStaysLoaded) {
  model().get_sheet("ground");
  world.spawn(SheetUser{"ground"});
  sweep_each_second(1, 900);
  EXPECT_TRUE(loaded("ground"));
  EXPECT_TRUE(evicted.empty());
}

TEST_F(Sweep, IdleGroupGoesAtLeast300sAfterTheFirstSweepThatSawIt) {
  sweep_at(milliseconds{500});
  EXPECT_TRUE(last_use().empty()) << "nothing loaded, nothing noted";
  model().get_sheet("ground");
  sweep_each_second(1, 300);
  // With no user to renew it, the entry stays at 1 s: it is 299 s old at 300 s and reaches the
  // limit at 301 s.
  EXPECT_EQ(last_use().at("ground"), seconds{1});
  EXPECT_TRUE(loaded("ground"));
  sweep_at(seconds{301});
  EXPECT_EQ(evicted, std::vector<std::string>{"ground:ground.png"});
  EXPECT_FALSE(loaded("ground"));
  EXPECT_FALSE(last_use().contains("ground"));
  sweep_each_second(302, 700);
  EXPECT_EQ(evicted.size(), 1U) << "an unloaded group is announced once";

  // The next use loads it again and starts a new life.
  model().get_sheet("ground");
  sweep_at(seconds{701});
  EXPECT_EQ(last_use().at("ground"), seconds{701});
}

TEST_F(Sweep, GroupLeftGoes300sAfterTheLastSweepThatSawItInUse) {
  model().get_sheet("creatures");
  const auto user = world.spawn(SheetUser{"creatures"});
  sweep_each_second(1, 10);
  world.despawn(user);
  // The last sweep with the user was at 10 s, so the age is 299 s at 309 s and 300 s at 310 s.
  sweep_each_second(11, 309);
  EXPECT_TRUE(loaded("creatures"));
  sweep_at(seconds{310});
  EXPECT_EQ(evicted, std::vector<std::string>{"creatures:creatures.png"});
}

TEST_F(Sweep, UsersOfUnloadedGroupsAddNothing) {
  world.spawn(SheetUser{"ground"});
  world.spawn(SheetUser{"water"});
  sweep_at(seconds{1});
  EXPECT_TRUE(last_use().empty());
}

TEST_F(Sweep, StaleEntriesWithoutAnImageOnlyLoseTheirEntry) {
  // A group the model does not know, and one whose image is not loaded.
  world.res_mut<SheetEviction>().edit().last_use = {{"water", seconds{0}}, {"ground", seconds{0}}};
  sweep_at(seconds{300});
  EXPECT_TRUE(last_use().empty());
  EXPECT_TRUE(evicted.empty());
}

TEST_F(Sweep, WithoutTheSpriteModelNothingHappens) {
  // A 900 s old entry would be dropped if the model were there; its survival shows that the sweep
  // stops before it touches the entries.
  world.remove_resource<Appearances>();
  world.res_mut<SheetEviction>().edit().last_use = {{"ground", seconds{0}}};
  sweep_at(seconds{900});
  EXPECT_EQ(last_use().size(), 1U);
}

using SweepDeathTest = Sweep;

TEST_F(SweepDeathTest, UnloadedSheetMustBeRequestedAgain) {
  model().get_sheet("ground");
  sweep_at(seconds{1});
  sweep_at(seconds{301});
  ASSERT_FALSE(loaded("ground"));
  // The statement runs in a child process; going through `sheets` skips the loading in
  // `get_sheet`, so `texture()` ends that process with the message.
  EXPECT_EXIT(model().sheets.at("ground").texture(), testing::ExitedWithCode(EXIT_FAILURE),
              "sprite sheet texture not loaded — access via Appearances::get_sheet");
}

}  // namespace
