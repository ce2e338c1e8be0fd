#include "game_ui/toppanel.hpp"

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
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
using engine::ui::Length;

void write_bar(engine::World& world, Entity fill, Entity text, std::uint32_t current,
               std::uint32_t max) {
  // Written even when equal: the band and width systems follow the write.
  // A maximum of 0 from the server gives an empty bar, never a ratio that
  // is not a number.
  if (auto bar = world.get_mut<HudBar>(fill))
    bar.edit().ratio = agent::components::bar_ratio(current, max);
  if (auto label = world.get_mut<engine::ui::UiText>(text))
    label.edit().text = fmt::format("{}/{}", current, max);
}

}  // namespace

std::pair<Entity, Entity> spawn_ui_bar(Entity parent, engine::Commands& commands, bool is_health,
                                       float overlay_alpha, const assets::GameUiAssets& ui) {
  engine::ui::Node fill_node;
  fill_node.style.position_type = engine::ui::PositionType::Absolute;
  fill_node.style.width = Length::percent(100);
  fill_node.style.height = Length::percent(100);
  const Entity fill = commands.spawn(std::move(fill_node), HudBar{1.0f},
                                     engine::ui::UiImage{.image = ui.bar_overlay,
                                                         .mode = engine::ui::ImageMode::Tile,
                                                         .tint = {1, 1, 1, overlay_alpha}});
  if (is_health) {
    commands.insert(fill, agent::components::HealthState{4},
                    engine::ui::BackgroundColor{agent::hud::band_color(4)});
  } else {
    commands.insert(fill, engine::ui::BackgroundColor{agent::hud::kManaColor});
  }

  engine::ui::Node text_node;
  text_node.style.width = Length::percent(100);
  const Entity text = commands.spawn(std::move(text_node),
                                     engine::ui::UiText{.text = {},
                                                        .font = ui.font_bold,
                                                        .size = 11,
                                                        .weight = engine::text::FontWeight::Bold,
                                                        .justify = engine::text::Justify::Center});

  engine::ui::Node frame_node;
  frame_node.style.width = Length::percent(50);
  frame_node.style.height = Length::px(15);
  frame_node.style.border = engine::ui::Edges::all(Length::px(1));
  const Entity frame = commands.spawn(std::move(frame_node), style::sunken_bevel());
  commands.add_child(frame, fill);
  commands.add_child(frame, text);
  commands.add_child(parent, frame);
  return {fill, text};
}

void update_bar(engine::World& world) {
  const auto* bars = world.resource<BarEntities>();
  if (bars == nullptr) return;
  const auto player = world
                          .query<const Health, const Mana>(
                              engine::With<player::components::Player>{},
                              engine::Or<engine::Changed<Health>, engine::Changed<Mana>>{})
                          .single();
  if (!player) return;
  const auto [health, mana] = *player;
  const BarEntities parts = *bars;
  write_bar(world, parts.health_fill, parts.health_text, health.current, health.max);
  write_bar(world, parts.mana_fill, parts.mana_text, mana.current, mana.max);
}

}  // namespace game_ui::toppanel
