/*
 * Checks the status flags sent by the server and the clean-up at the end of a session, in bare
 * worlds without the plugin. A status event overwrites the flags through an observer at once.
 * Clean-up works in two stages: the shared round trip is zeroed during the call, while the other
 * resources change when the queued commands are flushed, so the tests flush before they read
 * those.
 */
#include "core/session.hpp"

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>
#include <engine/testing/run_system.hpp>

#include "core/spells.hpp"
#include "core/status.hpp"
#include "core/systems.hpp"
#include "network/events.hpp"

namespace {

using core::status::PlayerStatuses;
using std::chrono::milliseconds;
using std::chrono::seconds;

network::events::PlayerStatusUpdated status_update(std::uint32_t flags) {
  network::events::PlayerStatusUpdated event;
  event.status = flags;
  return event;
}

TEST(PlayerStatuses, EveryUpdateReplacesTheFlagsAndCountsAsAChange) {
  engine::World world;
  world.insert_resource(PlayerStatuses{});
  world.add_observer<network::events::PlayerStatusUpdated>(core::status::on_player_status_updated);
  // `reader` keeps the tick of the previous run, so a run reports changes made since then and not
  // older ones.
  engine::Tick reader = 0;
  auto seen_change = [&] {
    bool changed = false;
    reader = engine::testing::run_system(
        world, reader, [&](engine::World& w) { changed = w.resource_changed<PlayerStatuses>(); });
    return changed;
  };
  // The insertion itself counts as a change; this run uses it up, so the first update in the loop
  // is judged alone.
  seen_change();

  // The same value again is still news; 0 clears every flag.
  for (const std::uint32_t sent : {0b101U, 0b101U, 0U}) {
    world.trigger(status_update(sent));
    EXPECT_EQ(world.res<PlayerStatuses>().flags, sent);
    EXPECT_TRUE(seen_change()) << sent;
  }
  EXPECT_FALSE(seen_change()) << "nothing sent, nothing changed";
}

TEST(SessionCleanup, PutsTheSessionStateBackToItsFirstValues) {
  engine::World world;
  const core::systems::PingState ping;
  ping.value->store(4200);
  // The world gets a copy whose `value` points at the same counter, so `ping` still sees what
  // clean-up stores.
  world.insert_resource(ping);
  core::systems::PingTimer timer;
  // 1.5 s of the two-second period have passed, so a reset to zero is visible.
  timer.timer.tick(milliseconds{1500});
  world.insert_resource(timer);
  const core::spells::SpellInfo haste{
      4, "Haste", "utani hur", 14, 6, false, core::spells::SpellGroup::Support};
  world.insert_resource(core::spells::SpellBook{std::vector{haste}});
  core::spells::SpellCooldowns cooldowns;
  cooldowns.spells[4] = {seconds{1}, seconds{5}};
  cooldowns.group(core::spells::SpellGroup::Support) =
      core::spells::Cooldown{seconds{1}, seconds{2}};
  world.insert_resource(cooldowns);
  world.insert_resource(PlayerStatuses{0xFF});
  world.insert_resource(core::session::ActiveCharacter{17});

  core::session::cleanup_session(world);
  // The shared round trip is reset at once, for every holder of it (the
  // connection task keeps a copy); the rest waits for the commands.
  EXPECT_EQ(ping.value->load(), 0U);
  EXPECT_TRUE(world.has_resource<core::session::ActiveCharacter>());
  world.flush();

  EXPECT_EQ(world.res<core::systems::PingTimer>().timer.elapsed(), engine::Nanos{0});
  EXPECT_EQ(world.res<core::systems::PingTimer>().timer.duration(), seconds{2});
  EXPECT_FALSE(world.res<core::spells::SpellBook>().spells.has_value());
  EXPECT_TRUE(world.res<core::spells::SpellCooldowns>().spells.empty());
  for (const auto& group : world.res<core::spells::SpellCooldowns>().groups) EXPECT_FALSE(group);
  EXPECT_EQ(world.res<PlayerStatuses>().flags, 0U);
  EXPECT_FALSE(world.has_resource<core::session::ActiveCharacter>());
}

TEST(SessionCleanup, MissingResourcesAreNoFault) {
  engine::World world;
  core::session::cleanup_session(world);
  world.flush();
  // The world began empty, so reading the flags works because clean-up inserts the resource
  // instead of editing one.
  EXPECT_EQ(world.res<PlayerStatuses>().flags, 0U);
  EXPECT_FALSE(world.has_resource<core::session::ActiveCharacter>());
}

}  // namespace
