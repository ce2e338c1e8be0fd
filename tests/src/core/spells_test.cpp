/*
 * Checks the arithmetic of cooldowns, the table of group cooldowns and the book of spells sent by
 * the server. A cooldown holds a start and a duration and takes the current time as an argument,
 * so those cases need no world or clock. The spell book is tested through its observer in a small
 * world.
 */
#include "core/spells.hpp"

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>

#include "network/events.hpp"

namespace {

using core::spells::Cooldown;
using core::spells::SpellBook;
using core::spells::SpellGroup;
using core::spells::SpellInfo;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(Cooldown, RemainingTimeAndProgress) {
  struct Case {
    const char* name;
    nanoseconds start;
    nanoseconds duration;
    nanoseconds now;
    std::optional<nanoseconds> remaining;
    float progress;
  };
  // Remaining time is start plus duration minus now, and progress is (now - start) / duration. In
  // the last row the end is 2000 ms, so 750 ms remain at 1250 ms and 750 / 1500 gives 0.5; before
  // the start the same sums give 5 s and -0.25.
  const Case cases[] = {
      {"zero duration is over at once", seconds{10}, nanoseconds{0}, seconds{10}, std::nullopt, 0},
      {"at its start", seconds{10}, seconds{4}, seconds{10}, seconds{4}, 0.0F},
      {"a quarter through", seconds{10}, seconds{4}, seconds{11}, seconds{3}, 0.25F},
      {"exactly at its end", seconds{10}, seconds{4}, seconds{14}, std::nullopt, 0},
      {"long after its end", seconds{10}, seconds{4}, seconds{900}, std::nullopt, 0},
      {"before its start", seconds{10}, seconds{4}, seconds{9}, seconds{5}, -0.25F},
      {"fractions of a second", milliseconds{500}, milliseconds{1500}, milliseconds{1250},
       milliseconds{750}, 0.5F},
  };
  for (const auto& c : cases) {
    const auto state = Cooldown{c.start, c.duration}.state(c.now);
    ASSERT_EQ(state.has_value(), c.remaining.has_value()) << c.name;
    // A finished cooldown has no state, so `progress` in those rows is a filler that no check
    // reads.
    if (!state) continue;
    EXPECT_EQ(state->remaining, *c.remaining) << c.name;
    EXPECT_FLOAT_EQ(state->progress, c.progress) << c.name;
  }
}

TEST(Cooldown, OneNanosecondBeforeItsEnd) {
  const Cooldown cooldown{seconds{2}, milliseconds{1200}};
  const auto state = cooldown.state(seconds{2} + milliseconds{1200} - nanoseconds{1});
  ASSERT_TRUE(state);
  EXPECT_EQ(state->remaining, nanoseconds{1});
  // The exact value is about 1 - 8e-10, closer to 1 than a `float` can show, so it may round to
  // 1.0F and the bound has to include it.
  EXPECT_LE(state->progress, 1.0F);
  EXPECT_GT(state->progress, 0.9999F);
}

TEST(SpellCooldowns, GroupsAreIndexedByTheirValue) {
  core::spells::SpellCooldowns cooldowns;
  // `Healing` has the value 1, so this fills slot 1 and leaves its neighbours empty.
  cooldowns.group(SpellGroup::Healing) = Cooldown{seconds{1}, seconds{2}};
  EXPECT_FALSE(cooldowns.groups[0]);
  EXPECT_EQ(cooldowns.groups[1], (Cooldown{seconds{1}, seconds{2}}));
  EXPECT_FALSE(cooldowns.groups[2]);
}

network::events::SpellListReceived spell_list(std::vector<SpellInfo> spells) {
  network::events::SpellListReceived event;
  event.spells = std::move(spells);
  return event;
}

TEST(SpellBook, EachListFromTheServerReplacesTheWholeBook) {
  engine::World world;
  world.insert_resource(SpellBook{});
  world.add_observer<network::events::SpellListReceived>(core::spells::on_spell_list);
  const SpellInfo heal{3, "Heal", "exura", 8, 2, false, SpellGroup::Healing};
  const SpellInfo fire{9, "Fire", "exori flam", 12, 5, true, SpellGroup::Attack};

  world.trigger(spell_list({heal, fire}));
  EXPECT_EQ(world.res<SpellBook>().spells, (std::vector<SpellInfo>{heal, fire}));
  // `heal` was in the first list, so a merge would keep it here; a replacement leaves `fire`
  // alone.
  world.trigger(spell_list({fire}));
  EXPECT_EQ(world.res<SpellBook>().spells, (std::vector<SpellInfo>{fire}));
  // An empty list is a list: it differs from having none.
  world.trigger(spell_list({}));
  ASSERT_TRUE(world.res<SpellBook>().spells.has_value());
  EXPECT_TRUE(world.res<SpellBook>().spells->empty());
}

}  // namespace
