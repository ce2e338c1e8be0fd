/*
 * Keeps names and bars in step with creature data through chained change detection. A health or
 * mana write sets the bar ratio, the ratio sets the band and the fill width, and the band sets the
 * colour, so each system should run after the one whose write it follows. Labels take their band
 * straight from health and need no bar. Visibility has two independent layers: the options act on
 * labels and bar frames, while the player's floor and window act on the heads-up root.
 */
#include "agent/hud.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <engine/ecs/world.hpp>
#include <engine/render/components.hpp>
#include <engine/text/utf8.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>

#include "agent/components.hpp"
#include "agent/viewport.hpp"
#include "game_ui/settings/state.hpp"
#include "logging.hpp"
#include "map/viewport.hpp"

namespace agent::hud {

namespace {

using components::AgentHud;
using components::DisplayName;
using components::Health;
using components::HealthState;
using components::HudBar;
using components::Mana;
using engine::Visibility;

// Writes only a differing value, so repeated calls do not mark the component changed; an entity
// without Visibility is skipped.
void set_visibility(engine::World& world, engine::Entity entity, Visibility value) {
  if (auto v = world.get_mut<Visibility>(entity)) v.set_if_neq(value);
}

constexpr std::string_view kTarget = "agent::hud";

// A server that sends one overlong name likely sends many: one line says so.
std::atomic<bool> long_name_logged{false};

}  // namespace

std::string name_label_text(std::string_view name) {
  // A character takes at most four bytes, so this many bytes hold more than
  // the label shows whenever the name does, and the rest is never looked at.
  const std::u32string chars =
      engine::text::decode_utf8_lossy(name.substr(0, (kNameLabelChars + 1) * 4));
  const std::size_t kept = std::min(chars.size(), kNameLabelChars);
  std::string out;
  for (std::size_t i = 0; i < kept; ++i) {
    const char32_t c = chars[i];
    engine::text::append_utf8(out, c < U' ' || c == U'\x7F' ? U' ' : c);
  }
  // A name of exactly 40 characters stays whole; from 41 on it shows 40 and the ellipsis.
  if (chars.size() > kNameLabelChars) {
    out += "\u2026";
    if (!long_name_logged.exchange(true)) {
      logging::logger(kTarget)->warn(
          "a creature's name of {} bytes is longer than {} characters; its label is cut there",
          name.size(), kNameLabelChars);
    }
  }
  return out;
}

engine::render::Color band_color(std::uint8_t band) {
  static constexpr std::array<engine::render::Color, 5> kColors{{
      {1.0F, 0.0F, 0.0F, 1.0F},
      {1.0F, 0.5F, 0.0F, 1.0F},
      {250.0F / 255.0F, 235.0F / 255.0F, 0.0F, 1.0F},
      {154.0F / 255.0F, 205.0F / 255.0F, 50.0F / 255.0F, 1.0F},
      {0.0F, 188.0F / 255.0F, 0.0F, 1.0F},
  }};
  // The index is held to the table, so band 9 reads entry 4 rather than past the end.
  return kColors[band < kColors.size() ? band : kColors.size() - 1];
}

void update_hud_bar_ratios(engine::World& world) {
  // Either change rewrites both ratios. Health, mana and each bar are optional, so a creature
  // lacking one still gets the other.
  for (auto [hud, health, mana] :
       world.query<const AgentHud, engine::Opt<const Health>, engine::Opt<const Mana>>(
           engine::Or<engine::Changed<Health>, engine::Changed<Mana>>{})) {
    // Written even when equal: the band and size systems follow the write.
    if (health != nullptr && hud.health_bar) {
      if (auto bar = world.get_mut<HudBar>(*hud.health_bar))
        bar.edit().ratio = components::bar_ratio(health->current, health->max);
    }
    if (mana != nullptr && hud.mana_bar) {
      if (auto bar = world.get_mut<HudBar>(*hud.mana_bar))
        bar.edit().ratio = components::bar_ratio(mana->current, mana->max);
    }
  }
}

void update_hud_bar_health_state(engine::World& world) {
  // Only fills that carry a HealthState are matched; one without it keeps the colour it was made
  // with.
  for (auto [bar, state] : world.query<const HudBar, HealthState>(engine::Changed<HudBar>{})) {
    state.edit().band = components::health_band(bar.ratio);
  }
}

void update_hud_bar_colors(engine::World& world) {
  for (auto [state, background] : world.query<const HealthState, engine::ui::BackgroundColor>(
           engine::With<HudBar>{}, engine::With<engine::ui::Node>{},
           engine::Changed<HealthState>{})) {
    background.edit().color = band_color(state.band);
  }
}

void resize_hud_fill(engine::World& world) {
  for (auto [bar, node] : world.query<const HudBar, engine::ui::Node>(engine::Changed<HudBar>{})) {
    // A ratio from outside is finite by construction; the guard keeps a
    // stray one from ever reaching the layout.
    const float ratio = std::isfinite(bar.ratio) ? bar.ratio : 0.0F;
    // The ratio is a share and the style wants percent: 0.25 becomes 25.
    node.edit().style.width = engine::ui::Length::percent(ratio * 100.0F);
  }
}

void update_display_name_health_state(engine::World& world) {
  for (auto [hud, health] : world.query<const AgentHud, const Health>(engine::Changed<Health>{})) {
    if (!world.has<DisplayName>(hud.name_label)) continue;
    if (auto state = world.get_mut<HealthState>(hud.name_label)) {
      // Health changes far more often than its band; writing only a new band spares the label a
      // recolour on each hit.
      state.set_if_neq(
          HealthState{components::health_band(components::bar_ratio(health.current, health.max))});
    }
  }
}

void update_display_name_color(engine::World& world) {
  for (auto [state, text] : world.query<const HealthState, engine::render::Text2d>(
           engine::With<DisplayName>{}, engine::Changed<HealthState>{})) {
    text.edit().color = band_color(state.band);
  }
}

void apply_hud_settings(engine::World& world) {
  // Read as optional: without the options resource the defaults apply.
  const game_ui::settings::state::Settings defaults;
  const auto* found = world.resource<game_ui::settings::state::Settings>();
  const auto& settings = found != nullptr ? *found : defaults;
  // An options change reaches every creature. Otherwise only those with a changed AgentHud are
  // visited, which is how a new creature gets the current options, or the defaults when there are
  // none.
  const bool all = found != nullptr && world.resource_changed<game_ui::settings::state::Settings>();

  // Inherited rather than Visible, so that switching names on leaves the last word to the parent's
  // visibility.
  const Visibility names = settings.show_names ? Visibility::Inherited : Visibility::Hidden;
  const Visibility bars = settings.show_health_bars ? Visibility::Inherited : Visibility::Hidden;
  for (auto [entity, hud] : world.query<engine::Entity, const AgentHud>()) {
    if (!all && !world.is_changed<AgentHud>(entity)) continue;
    set_visibility(world, hud.name_label, names);
    for (const auto& bar : {hud.health_bar, hud.mana_bar}) {
      if (!bar) continue;
      // The frame around the fill is what gets hidden, or an empty frame would stay on screen; a
      // bar without a parent is hidden itself.
      const engine::Entity frame = world.parent(*bar);
      set_visibility(world, frame.is_null() ? *bar : frame, bars);
    }
  }
}

void update_hud_visibility(engine::World& world) {
  const auto player = viewport::player_position(world);
  // Without a player position the roots keep the visibility they last had.
  if (!player) return;
  const auto* center = world.resource<map::viewport::ViewportCenter>();
  const std::optional<map::position::Position> c =
      center != nullptr ? center->center : std::nullopt;
  for (auto [hud, position] : world.query<const AgentHud, const map::position::Position>()) {
    // Until a view centre is known, the floor alone decides. This runs over all creatures on each
    // call, since a move of the player or the centre changes the answer without touching them.
    const bool shown =
        position.z == player->z && (!c || map::viewport::is_kept(*c, player, position));
    set_visibility(world, hud.root, shown ? Visibility::Visible : Visibility::Hidden);
  }
}

}  // namespace agent::hud
