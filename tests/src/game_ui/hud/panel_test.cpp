// What the in-game screen shows of the player: the health and mana bars, the
// ping and frame-rate readouts and their options, the spell-group cooldown
// sweeps with the remaining-time rule, and the status icons.
#include <gtest/gtest.h>

#include <engine/time/frame_diagnostics.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/text.hpp>

#include "agent/components.hpp"
#include "core/spells.hpp"
#include "core/status.hpp"
#include "core/systems.hpp"
#include "game_ui/cooldown.hpp"
#include "game_ui/readouts.hpp"
#include "game_ui/settings/state.hpp"
#include "game_ui/status_bar.hpp"
#include "game_ui/toppanel.hpp"
#include "player/components.hpp"
#include "src/game_ui/hud/hud_app.hpp"

namespace {

using namespace hud_tests;
using namespace std::chrono_literals;
using agent::components::Health;
using agent::components::HudBar;
using agent::components::Mana;
using core::spells::Cooldown;
using core::spells::SpellCooldowns;
using core::spells::SpellGroup;
using game_ui::cooldown::CooldownOverlay;

std::string text_of(World& w, Entity e) { return w.get<engine::ui::UiText>(e)->text; }

// The ratio is current over maximum, so 37 of 120 fills about 0.308 of the bar. With a maximum of
// 0 the ratio is 0 instead of a quotient, while the text still shows both numbers as they are:
// 5/0.
TEST(TopBars, FollowThePlayersHealthAndMana) {
  struct Case {
    const char* name;
    Health health;
    Mana mana;
    float health_ratio, mana_ratio;
    const char *health_text, *mana_text;
  };
  const Case cases[] = {
      {"part of both", {37, 120}, {30, 60}, 37.0f / 120.0f, 0.5f, "37/120", "30/60"},
      {"none left", {0, 120}, {60, 60}, 0.0f, 1.0f, "0/120", "60/60"},
      {"a maximum of 0 gives an empty bar", {5, 0}, {0, 0}, 0.0f, 0.0f, "5/0", "0/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HudApp hud;
    auto& w = hud.world();
    w.spawn(player::components::Player{{1}}, c.health, c.mana);
    hud.t.step();
    const auto bars = w.res<game_ui::toppanel::BarEntities>();
    EXPECT_FLOAT_EQ(w.get<HudBar>(bars.health_fill)->ratio, c.health_ratio);
    EXPECT_FLOAT_EQ(w.get<HudBar>(bars.mana_fill)->ratio, c.mana_ratio);
    EXPECT_EQ(text_of(w, bars.health_text), c.health_text);
    EXPECT_EQ(text_of(w, bars.mana_text), c.mana_text);
  }
}

TEST(TopBars, AChangeOfEitherValueWritesBothBarsAgain) {
  HudApp hud;
  auto& w = hud.world();
  const Entity player = w.spawn(player::components::Player{{1}}, Health{100, 100}, Mana{50, 50});
  hud.t.step();
  const auto bars = w.res<game_ui::toppanel::BarEntities>();
  // A marker that only a fresh write can remove. Mana itself does not change after this, so
  // finding 50/50 again shows that the health change alone rewrites both bars.
  w.get_mut<engine::ui::UiText>(bars.mana_text).edit().text = "stale";
  w.get_mut<Health>(player).edit().current = 40;
  hud.t.step();
  EXPECT_EQ(text_of(w, bars.health_text), "40/100");
  EXPECT_EQ(text_of(w, bars.mana_text), "50/50");
  EXPECT_FLOAT_EQ(w.get<HudBar>(bars.health_fill)->ratio, 0.4f);
}

// The ping comes in microseconds and is cut down to whole milliseconds, so 1999 gives 1. The frame
// rate is rounded to the nearest whole number: 59.6 gives 60, 144.2 gives 144. Without a
// measurement a dash stands in.
TEST(Readouts, TextForms) {
  EXPECT_EQ(game_ui::ping_text(0), "Ping: 0ms");
  EXPECT_EQ(game_ui::ping_text(1999), "Ping: 1ms");
  EXPECT_EQ(game_ui::ping_text(2000), "Ping: 2ms");
  EXPECT_EQ(game_ui::fps_text(std::nullopt), "FPS: -");
  EXPECT_EQ(game_ui::fps_text(59.6), "FPS: 60");
  EXPECT_EQ(game_ui::fps_text(144.2), "FPS: 144");
}

TEST(Readouts, FollowTheirTimersAndTheOptions) {
  HudApp hud;
  auto& w = hud.world();
  const Entity ping = hud.single<game_ui::PingView>();
  const Entity fps = hud.single<game_ui::FpsView>();
  // The defaults: ping shown, frame rate laid out nowhere.
  EXPECT_TRUE(hud.computed(ping).displayed);
  EXPECT_FALSE(hud.computed(fps).displayed);

  w.insert_resource(core::systems::PingState{});
  // 35400 microseconds, shown as 35 ms after the cut.
  w.res<core::systems::PingState>().value->store(35'400);
  w.insert_resource(engine::FrameTimeDiagnostics{});
  // One frame of 1000000000 / 50 ns, that is 20 ms, makes a rate of 50.
  w.res_mut<engine::FrameTimeDiagnostics>().edit().record(
      std::chrono::nanoseconds(1'000'000'000 / 50));
  // Time has to pass as well: the readouts write their text on a timer, not on each change.
  hud.t.step_for(1100ms);
  EXPECT_EQ(text_of(w, ping), "Ping: 35ms");
  EXPECT_EQ(text_of(w, fps), "FPS: 50") << "updated while hidden";

  auto options = w.res<game_ui::settings::state::Settings>();
  options.show_ping = false;
  options.show_fps = true;
  w.insert_resource(options);
  hud.t.step_frames(2);
  EXPECT_FALSE(hud.computed(ping).displayed);
  EXPECT_TRUE(hud.computed(fps).displayed);
  EXPECT_EQ(text_of(w, fps), "FPS: 50");
}

// An overlay of a spell shows whichever lasts longer, the spell's own cooldown or its group's; an
// overlay of a group looks only at the group. Now is 10 s: a group cooldown started 5 s earlier
// with a length of 1 s ended at 6 s, so the spell's own 3 s are what is left.
TEST(CooldownOverlays, TheCooldownAnOverlayShows) {
  // Starts relative to "now", 10 s after start-up.
  const auto at = [](std::int64_t start_ms, std::int64_t length_ms) {
    return Cooldown{10s + std::chrono::milliseconds(start_ms),
                    std::chrono::milliseconds(length_ms)};
  };
  struct Case {
    const char* name;
    std::optional<Cooldown> own, group;
    CooldownOverlay overlay;
    std::optional<std::chrono::milliseconds> remaining;
  };
  const auto spell = CooldownOverlay::spell(7, SpellGroup::Healing);
  const auto group = CooldownOverlay::group(SpellGroup::Healing);
  // The last case ends at 9 + 1 = 10 s, and an end equal to now counts as over.
  const Case cases[] = {
      {"none", std::nullopt, std::nullopt, spell, std::nullopt},
      {"the spell's own, longer", at(0, 3000), at(0, 1000), spell, 3000ms},
      {"the group's, longer", at(0, 1000), at(0, 3000), spell, 3000ms},
      {"only the group's", std::nullopt, at(0, 2000), spell, 2000ms},
      {"the spell's own after the group's ended", at(0, 3000), at(-5000, 1000), spell, 3000ms},
      {"a group overlay ignores the spell", at(0, 3000), at(0, 1000), group, 1000ms},
      {"ended exactly now", std::nullopt, at(-1000, 1000), group, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SpellCooldowns cooldowns;
    if (c.own) cooldowns.spells[7] = *c.own;
    cooldowns.group(SpellGroup::Healing) = c.group;
    const auto state = c.overlay.state(cooldowns, 10s);
    ASSERT_EQ(state.has_value(), c.remaining.has_value());
    if (state) {
      EXPECT_EQ(state->remaining, *c.remaining);
    }
  }
  // The packing is the spell id times 65536, plus the group number times 256, plus 1 for a group
  // overlay or 0 for a spell's. Support is 2, giving 513; spell 3 in Healing, which is 1, gives
  // 196864.
  EXPECT_EQ(CooldownOverlay::group(SpellGroup::Support).packed, 2u * 256 + 1);
  EXPECT_EQ(CooldownOverlay::spell(3, SpellGroup::Healing).packed, 3u * 65536 + 256);
  EXPECT_FALSE(CooldownOverlay{9u * 256 + 1}.state(SpellCooldowns{}, 0s))
      << "a group byte naming no group";
}

TEST(CooldownOverlays, RemainingTimeInTenthsRoundedUp) {
  struct Case {
    std::chrono::nanoseconds remaining;
    const char* text;
  };
  // Rounding goes up to the next tenth: 12340 ms is 123.4 tenths, so 124. One nanosecond over 0.1
  // s already gives 0.2, so the time must not be cut to milliseconds first. Time still left is
  // thus never shown as 0.0.
  const Case cases[] = {
      {1950ms, "2.0"}, {12340ms, "12.4"}, {1ms, "0.1"},
      {2000ms, "2.0"}, {100ms, "0.1"},    {100000001ns, "0.2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(game_ui::cooldown::remaining_text(c.remaining), c.text) << c.text;
}

TEST(CooldownOverlays, TheSweepOpensAsTheGroupCooldownRuns) {
  HudApp hud;
  auto& w = hud.world();
  const auto now = w.res<engine::Time>().real_elapsed();
  // The frame ahead moves the clock on; the cooldown starts then.
  hud.t.set_frame_length(100ms);
  SpellCooldowns cooldowns;
  // The next frame is 100 ms long, so the clock reaches the start just as that frame runs, and
  // none of the 2 s has passed when the sweep is first read.
  cooldowns.group(SpellGroup::Attack) = Cooldown{now + 100ms, 2s};
  w.insert_resource(std::move(cooldowns));
  // Comes back empty in two cases that are kept apart: an overlay with no gradient has no cooldown
  // running, but a missing overlay also fails the test, so the last check cannot pass just because
  // the overlay is gone.
  const auto sweep = [&]() -> std::optional<engine::ui::ConicGradient> {
    for (auto [overlay, gradient] :
         w.query<const CooldownOverlay, const engine::ui::BackgroundGradient>()) {
      if (overlay != CooldownOverlay::group(SpellGroup::Attack)) continue;
      if (gradient.gradients.empty()) return std::nullopt;
      return std::get<engine::ui::ConicGradient>(gradient.gradients.front());
    }
    ADD_FAILURE() << "no overlay of the attack group";
    return std::nullopt;
  };
  hud.t.step();
  auto at_start = sweep();
  ASSERT_TRUE(at_start);
  ASSERT_EQ(at_start->stops.size(), 4u);
  EXPECT_FLOAT_EQ(at_start->stops[1].position, 0.0f) << "fully covered at the start";
  EXPECT_EQ(at_start->stops[2].color.a, 0.666667f);

  hud.t.step_for(1s);
  auto half = sweep();
  ASSERT_TRUE(half);
  // 1 s of 2 s is half a turn: 2 pi x 0.5 = pi.
  EXPECT_NEAR(half->stops[2].position, 3.14159f, 1e-4) << "covered from pi round at half time";

  hud.t.step_for(1s);
  EXPECT_FALSE(sweep()) << "cleared in the frame it ended";
  // The group cells have no remaining-time text.
  EXPECT_EQ(w.query<Entity>(engine::With<game_ui::cooldown::CooldownTimer>{}).count(), 0u);
}

TEST(StatusIcons, OneIconPerSetFlag) {
  HudApp hud;
  auto& w = hud.world();
  // Icons exist whether their flag is set or not and are hidden by Display::None, so only the
  // displayed ones count as shown.
  const auto shown = [&] {
    std::vector<int> bits;
    for (auto [icon, node] :
         w.query<const game_ui::status_bar::StatusIcon, const engine::ui::Node>()) {
      if (node.style.display != engine::ui::Display::None) bits.push_back(icon.bit);
    }
    return bits;
  };
  EXPECT_TRUE(shown().empty()) << "hidden at first";
  w.insert_resource(core::status::PlayerStatuses{(1u << 0) | (1u << 5) | (1u << 20)});
  hud.t.step();
  // Bit 20 is set as well but has no icon, so it adds nothing.
  EXPECT_EQ(shown(), (std::vector<int>{0, 5}));
  w.insert_resource(core::status::PlayerStatuses{0});
  hud.t.step();
  EXPECT_TRUE(shown().empty());
}

}  // namespace
