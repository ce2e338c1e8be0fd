/*
 * Turns the running cooldowns into what the icons show. Each update reads the clock once, asks
 * every overlay which cooldown applies at that moment, and writes the resulting sweep and timer
 * text into the UI components. An overlay and its timer child carry the same packed value, so each
 * finds its cooldown without looking up the other. Both start out empty and stay so until an
 * update finds a cooldown running.
 */
#include "game_ui/cooldown.hpp"

#include <cstdint>

#include <fmt/format.h>
#include <text_outline/component.hpp>

#include <engine/assets/server.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/style.hpp"

namespace game_ui::cooldown {

namespace {

using core::spells::Cooldown;
using core::spells::SpellCooldowns;
using engine::Entity;
using engine::render::Color;

// One full turn in radians, the unit of the gradient's stop angles.
constexpr float kFullTurn = 6.2831855f;

// A missing cooldown and one that has no state at `now` both come out as nothing, so callers need
// a single test.
std::optional<Cooldown::State> running(const std::optional<Cooldown>& cooldown,
                                       std::chrono::nanoseconds now) {
  if (!cooldown) return std::nullopt;
  return cooldown->state(now);
}

// The sweep of a cooldown at `progress`: open from angle 0 to the progress
// angle, covered from there round to the full turn.
engine::ui::BackgroundGradient sweep(float progress) {
  // A progress of 0.25 gives about 1.57, so the first quarter of the circle is open and the other
  // three are veiled.
  const float a = progress * kFullTurn;
  engine::ui::ConicGradient conic;
  // The two middle stops share one angle, which makes a hard edge there instead of a blend between
  // the colours.
  conic.stops = {{style::kCooldownPassed, 0},
                 {style::kCooldownPassed, a},
                 {style::kCooldownVeil, a},
                 {style::kCooldownVeil, kFullTurn}};
  return {{engine::ui::Gradient{std::move(conic)}}};
}

}  // namespace

std::optional<Cooldown::State> CooldownOverlay::state(const SpellCooldowns& cooldowns,
                                                      std::chrono::nanoseconds now) const {
  // Spell 5 in group 2 is packed as 0x00050200: the low byte gives kind 0, the next one group 2,
  // and the shift by 16 gives spell 5.
  const std::uint8_t kind = packed & 0xFF;
  const std::uint8_t group = (packed >> 8) & 0xFF;
  // The group byte comes from whoever built the overlay; one naming no
  // group has no group cooldown.
  const std::optional<Cooldown::State> of_group =
      group < cooldowns.groups.size() ? running(cooldowns.groups[group], now) : std::nullopt;
  // A group overlay has no spell id in its upper bytes, so it must return before the spell lookup.
  if (kind == 1) return of_group;
  const auto own_entry = cooldowns.spells.find(static_cast<core::spells::SpellId>(packed >> 16));
  const std::optional<Cooldown::State> own =
      own_entry == cooldowns.spells.end() ? std::nullopt : own_entry->second.state(now);
  if (!own) return of_group;
  if (!of_group) return own;
  // The winner is returned whole, so progress and remaining time belong to the same cooldown: with
  // 1.5 s of its own and 2 s for the group, the spell shows the group's.
  return own->remaining > of_group->remaining ? own : of_group;
}

std::string remaining_text(std::chrono::nanoseconds remaining) {
  constexpr __int128 kTenth = 100'000'000;
  // Widened to 128 bits so that adding just under a tenth cannot overflow, however large the
  // count.
  const __int128 ns = remaining.count();
  // Rounds up: 1,950,000,001 ns becomes 20 tenths, shown as "2.0", and 1 ns becomes "0.1". Zero
  // and negative times give "0.0".
  const __int128 tenths = ns <= 0 ? 0 : (ns + kTenth - 1) / kTenth;
  return fmt::format("{}.{}", static_cast<std::int64_t>(tenths / 10),
                     static_cast<std::int64_t>(tenths % 10));
}

void setup_cooldown_assets(engine::World& world) {
  auto& server = world.res_mut<engine::assets::AssetServer>().bypass();
  world.commands().insert_resource(
      CooldownAssets{server.load<engine::assets::Image>("ui/cooldowns.png"),
                     engine::assets::TextureAtlasLayout::from_grid({20, 20}, 4, 2)});
}

Entity spawn_cooldown_overlay(engine::Commands& commands, CooldownOverlay overlay,
                              std::optional<assets::FontHandle> font) {
  engine::ui::Node node;
  // Absolute placement keeps the overlay out of the icon cell's flow, so it covers the icon
  // without pushing it aside; the centring below is for the timer text.
  node.style.position_type = engine::ui::PositionType::Absolute;
  node.style.width = engine::ui::Length::percent(100);
  node.style.height = engine::ui::Length::percent(100);
  node.style.justify_content = engine::ui::JustifyContent::Center;
  node.style.align_items = engine::ui::AlignItems::Center;
  const Entity entity = commands.spawn(std::move(node), engine::ui::BackgroundGradient{},
                                       engine::ui::Pickable::ignore(), overlay);
  if (font) {
    const Entity timer =
        commands.spawn(engine::ui::Node{},
                       engine::ui::UiText{.text = {},
                                          .font = std::move(*font),
                                          .size = 10,
                                          .weight = engine::text::FontWeight::Normal,
                                          .color = Color::white(),
                                          .antialias = false},
                       text_outline::TextOutline{1.0f, Color::black()},
                       engine::ui::Pickable::ignore(), CooldownTimer{overlay});
    commands.add_child(entity, timer);
  }
  return entity;
}

void update_cooldown_overlays(engine::World& world) {
  const auto* cooldowns = world.resource<SpellCooldowns>();
  const auto* time = world.resource<engine::Time>();
  // Without both resources nothing is touched, and the overlays keep what they last showed.
  if (cooldowns == nullptr || time == nullptr) return;
  const std::chrono::nanoseconds now = time->real_elapsed();

  for (auto [overlay, gradient] :
       world.query<const CooldownOverlay, engine::ui::BackgroundGradient>()) {
    const auto state = overlay.state(*cooldowns, now);
    if (!state) {
      // Cleared only if something is there, so an idle overlay is not edited on each update.
      if (!gradient->gradients.empty()) gradient.edit().gradients.clear();
      continue;
    }
    gradient.set_if_neq(sweep(state->progress));
  }
  for (auto [timer, text] : world.query<const CooldownTimer, engine::ui::UiText>()) {
    const auto state = timer.overlay.state(*cooldowns, now);
    // With no cooldown the text becomes empty, which wipes the last shown time.
    std::string shown = state ? remaining_text(state->remaining) : std::string{};
    if (text->text != shown) text.edit().text = std::move(shown);
  }
}

}  // namespace game_ui::cooldown
