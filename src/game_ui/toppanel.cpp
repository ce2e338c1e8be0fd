/*
 * Builds the health and mana bars and refreshes them from the player's components. `spawn_ui_bar`
 * hands back the fill and text entities of one bar, and `update_bar` later reaches such entities
 * through the `BarEntities` resource. The update touches only the fill's `HudBar` ratio and the
 * text, never a width or colour.
 */
#include "game_ui/toppanel.hpp"

#include <optional>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/text.hpp>

#include "agent/components.hpp"
#include "agent/hud.hpp"
#include "game_ui/style.hpp"
#include "player/components.hpp"

namespace game_ui::toppanel {

namespace {

using agent::components::Health;
using agent::components::HudBar;
using agent::components::Mana;
using engine::Entity;

// Writes one bar through its two entities. Each half is skipped on its own when its entity no
// longer has the component, so a bar being torn down does no harm.
void write_bar(engine::World& world, Entity fill, Entity text, std::uint32_t current,
               std::uint32_t max) {
  // Written even when equal: the band and width systems follow the write.
  // A maximum of 0 from the server gives an empty bar, never a ratio that
  // is not a number.
  if (auto bar = world.get_mut<HudBar>(fill))
    bar.edit().ratio = agent::components::bar_ratio(current, max);
  // The text shows the raw numbers, such as "150/200", whatever the ratio comes to.
  if (auto label = world.get_mut<engine::ui::UiText>(text))
    label.edit().text = fmt::format("{}/{}", current, max);
}

}  // namespace

std::pair<Entity, Entity> spawn_ui_bar(Entity parent, engine::Commands& commands, bool is_health,
                                       float overlay_alpha, const assets::GameUiAssets& ui) {
  using namespace engine::ui;
  // Health starts full, in its top colour band; mana has one colour.
  const BackgroundColor colour{is_health ? agent::hud::band_color(4) : agent::hud::kManaColor};
  // Only the health fill gets a `HealthState`. Band 4 matches the colour chosen above, so the
  // bar's state and its look agree from the start; the empty optional leaves the mana fill without
  // a band.
  const auto band = is_health ? std::optional{agent::components::HealthState{4}} : std::nullopt;
  Entity fill;
  // Both entities are set by `capture` while `spawn` runs on the tree, so they may be read only
  // after that call.
  Entity text;
  spawn(
      commands,
      existing(parent).children(
          node({.width = pct(50), .height = px(15), .border = Edges::all(px(1))},
               style::sunken_bevel())
              .children(node({.position_type = PositionType::Absolute,
                              .width = pct(100),
                              .height = pct(100)},
                             HudBar{1.0f}, colour,
                             UiImage{.image = ui.bar_overlay,
                                     .mode = ImageMode::Tile,
                                     .tint = {1, 1, 1, overlay_alpha}})
                            .insert(band)
                            .capture(fill),
                        node({.width = pct(100)}, UiText{.text = {},
                                                         .font = ui.font_bold,
                                                         .size = 11,
                                                         .weight = engine::text::FontWeight::Bold,
                                                         .justify = engine::text::Justify::Center})
                            .capture(text))));
  return {fill, text};
}

void update_bar(engine::World& world) {
  const auto* bars = world.resource<BarEntities>();
  // No `BarEntities` means there are no bars to write to, so the query is not even run.
  if (bars == nullptr) return;
  // The `Or` lets the player through when either value changed, and both bars are then rewritten.
  // In a frame where neither changed nothing matches, and the function ends at the check below.
  const auto player = world
                          .query<const Health, const Mana>(
                              engine::With<player::components::Player>{},
                              engine::Or<engine::Changed<Health>, engine::Changed<Mana>>{})
                          .single();
  if (!player) return;
  const auto [health, mana] = *player;
  // A copy of the four entities keeps the writes below independent of the pointer into the world.
  const BarEntities parts = *bars;
  write_bar(world, parts.health_fill, parts.health_text, health.current, health.max);
  write_bar(world, parts.mana_fill, parts.mana_text, mana.current, mana.max);
}

}  // namespace game_ui::toppanel
