/*
 * Checks both directions of spell casting: a request becomes a message to the server, and the
 * server's SpellCast answer starts cooldowns. Observers are attached to a bare world, and outgoing
 * messages are collected instead of sent. The cooldown start comes from the Time resource, so a
 * test sets the clock before it casts. The spell's group is looked up in the SpellBook, which each
 * answer test inserts itself.
 */
#include "player/spells.hpp"

#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>

#include "network/events.hpp"
#include "network/systems.hpp"
#include "support/log_capture.hpp"

namespace {

using core::spells::Cooldown;
using core::spells::SpellCooldowns;
using core::spells::SpellGroup;
using core::spells::SpellTarget;
using std::chrono::milliseconds;
using std::chrono::seconds;
namespace client = network::messages::client;

struct SpellWorld {
  engine::World world;
  std::vector<network::messages::ClientMessage> sent;

  SpellWorld() {
    world.insert_resource(engine::Time{});
    world.insert_resource(SpellCooldowns{});
    world.add_observer<player::spells::CastSpellRequested>(player::spells::on_cast_spell_requested);
    world.add_observer<network::events::SpellCast>(player::spells::on_spell_cast);
    // The observer captures this, so a SpellWorld must stay where it was built; a copy or a move
    // would leave the lambda writing to the old object.
    world.add_observer<network::systems::SendMessage>(
        [this](engine::World&, engine::On<network::systems::SendMessage>& e) {
          sent.push_back(e->message);
        });
  }
  // Takes the time since the start, not a step: at(3 s) followed by at(3500 ms) moves the clock on
  // by half a second.
  void at(std::chrono::nanoseconds now) { world.res_mut<engine::Time>().edit().update(now); }
  // The lengths are in milliseconds. There is no flush, because the tests read the cooldowns
  // straight after the trigger.
  void cast(std::uint16_t spell, std::uint32_t spell_ms, std::uint32_t group_ms) {
    world.trigger(network::events::SpellCast{{spell, spell_ms, group_ms}});
  }
  const SpellCooldowns& cooldowns() { return world.res<SpellCooldowns>(); }
};

TEST(CastSpell, RequestsGoOutUncheckedEvenWhileCoolingDown) {
  SpellWorld s;
  // Runs from 0 to 100 s while the clock stands at 0, so spell 4 is certainly cooling down when it
  // is requested.
  s.world.res_mut<SpellCooldowns>().edit().spells[4] = Cooldown{seconds{0}, seconds{100}};
  s.world.trigger(player::spells::CastSpellRequested{4, {SpellTarget::Agent{{17}}}, std::nullopt});
  s.world.trigger(player::spells::CastSpellRequested{9, {SpellTarget::None{}}, "text"});
  s.world.flush();
  EXPECT_EQ(s.sent, (std::vector<network::messages::ClientMessage>{
                        client::CastSpell{4, {SpellTarget::Agent{{17}}}, std::nullopt},
                        client::CastSpell{9, {SpellTarget::None{}}, "text"}}));
}

TEST(SpellCast, StartsTheSpellAndItsGroupTogether) {
  SpellWorld s;
  // The answer carries only the spell's id and the two lengths; that spell 5 belongs to Healing is
  // known from this entry alone.
  s.world.insert_resource(
      core::spells::SpellBook{{{{5, "Heal", "", 1, 1, false, SpellGroup::Healing}}}});
  s.at(seconds{3});
  s.cast(5, 2000, 1000);
  EXPECT_EQ(s.cooldowns().spells.at(5), (Cooldown{seconds{3}, milliseconds{2000}}));
  EXPECT_EQ(s.cooldowns().group(SpellGroup::Healing), (Cooldown{seconds{3}, milliseconds{1000}}));
  EXPECT_FALSE(s.cooldowns().group(SpellGroup::Attack));

  // A zero length leaves what runs; a new length restarts from now.
  s.at(milliseconds{3500});
  s.cast(5, 0, 0);
  EXPECT_EQ(s.cooldowns().spells.at(5), (Cooldown{seconds{3}, milliseconds{2000}}));
  EXPECT_EQ(s.cooldowns().group(SpellGroup::Healing), (Cooldown{seconds{3}, milliseconds{1000}}));
  // The spell now ends at 3.5 + 2 = 5.5 s instead of 5 s. The group's start and length both
  // change, although its end stays at 4 s, so the two fields have to be compared and not just the
  // end.
  s.cast(5, 2000, 500);
  EXPECT_EQ(s.cooldowns().spells.at(5), (Cooldown{milliseconds{3500}, milliseconds{2000}}));
  EXPECT_EQ(s.cooldowns().group(SpellGroup::Healing),
            (Cooldown{milliseconds{3500}, milliseconds{500}}));
}

TEST(SpellCast, BeforeTheSpellListOnlyTheSpellCoolsDown) {
  SpellWorld s;
  s.world.insert_resource(core::spells::SpellBook{});
  support::LogCapture log;
  s.at(seconds{1});
  // The spell's 1500 ms can be stored under its id, but the 1000 ms for the group have nowhere to
  // go without a book entry, so no group may start.
  s.cast(8, 1500, 1000);
  EXPECT_EQ(s.cooldowns().spells.at(8), (Cooldown{seconds{1}, milliseconds{1500}}));
  for (auto g : {SpellGroup::Attack, SpellGroup::Healing, SpellGroup::Support})
    EXPECT_FALSE(s.cooldowns().group(g));
  EXPECT_EQ(log.texts("player::spells", spdlog::level::warn),
            (std::vector<std::string>{"cast accepted for spell 8, which is not in the spell book; "
                                      "its group cooldown is not shown"}));
}

}  // namespace
