/*
 * Builds the content tree once, then rewrites only texts and bar widths in it. Each row carries a
 * marker component that holds the entities of its changing parts. The update finds rows by these
 * markers, looks up their values in `SkillsState` and writes straight to the stored entities, so
 * it never has to walk the tree.
 */
#include "game_ui/skills/window.hpp"

#include <engine/ecs/query.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/shop/state.hpp"
#include "game_ui/style.hpp"

namespace game_ui::skills::window {

namespace {

using engine::Entity;
using namespace engine::ui;

// A label at the left end of the row and its value at the right end.
UiTree spread_row(UiTree label, UiTree value) {
  return node({.width = pct(100),
               .flex_direction = FlexDirection::Row,
               .justify_content = JustifyContent::SpaceBetween})
      .children(std::move(label), std::move(value));
}

UiTree label(const assets::FontHandle& font, std::string text) {
  return node({}, UiText{.text = std::move(text),
                         .font = font,
                         .size = 11,
                         .weight = engine::text::FontWeight::Bold,
                         .color = style::kLabelGrey,
                         .antialias = true});
}

/// The fill of a bar: its share of the frame, unclamped so that more than
/// a whole level shows as an overfilled bar.
Length fill_width(types::SkillProgress progress) {
  // Basis points become percent: 2500 gives 25, 10000 fills the frame and 12000 gives 120.
  return pct(static_cast<float>(progress.percent_bp) / 100.0f);
}

void set_text(engine::World& world, Entity entity, std::string text) {
  // The comparison avoids writing a text that has not changed. An entity that is gone or has no
  // `UiText` is passed over.
  if (auto found = world.get_mut<UiText>(entity); found && found.get().text != text)
    found.edit().text = std::move(text);
}

}  // namespace

Entity spawn_label(engine::Commands& commands, const assets::FontHandle& font, std::string text) {
  return engine::ui::spawn(commands, label(font, std::move(text)));
}

Entity spawn_skills_content(engine::Commands& commands, const assets::GameUiAssets& ui,
                            const state::SkillsState& state) {
  // The texts and fills a row's marker names are spawned first, so the
  // marker can name them in the tree.
  const auto value_row = [&](std::string name, std::string value, auto marker) {
    const Entity value_text = spawn_label(commands, ui.font_bold, std::move(value));
    // The marker is a by-value parameter, so each row fills its own. Any marker type with a
    // `value` entity works here, which is how the experience and speed rows share this lambda.
    marker.value = value_text;
    return spread_row(label(ui.font_bold, std::move(name)), existing(value_text))
        .insert(std::move(marker));
  };
  // The root carries `SkillsWindow`, which the toggle searches for; without it a second toggle
  // would open another window instead of closing this one.
  UiTree root =
      node({.width = pct(100),
            .padding = Edges::all(px(4)),
            .flex_direction = FlexDirection::Column,
            .row_gap = px(10)},
           SkillsWindow{},
           UiImage{.image = ui.background_light, .mode = ImageMode::Tile, .tile_scale = 1});
  root.add(value_row("Experience", shop::state::grouped(state.experience), ExperienceRow{}));
  root.add(value_row("Speed", fmt::format("{}", state.speed), SpeedRow{}));

  for (const auto skill : kRowOrder) {
    const auto found = state.skills.find(skill);
    // A skill the server has not sent gets no row, rather than one showing zero.
    if (found == state.skills.end()) continue;
    const Entity level =
        spawn_label(commands, ui.font_bold, fmt::format("{}", found->second.level));
    // The fill's width is a percentage of the black frame it is placed in below, so the bar scales
    // with the window's content.
    const Entity fill =
        engine::ui::spawn(commands, node({.width = fill_width(found->second), .height = pct(100)},
                                         BackgroundColor{style::kSkillFill}));
    // The row stacks the label line over the bar. The marker goes on this outer node and names the
    // two entities spawned above, while `existing` places those same entities in the tree instead
    // of creating new ones.
    root.add(node({.width = pct(100), .flex_direction = FlexDirection::Column},
                  SkillRow{level, fill, skill})
                 .children(spread_row(label(ui.font_bold, std::string(state::skill_label(skill))),
                                      existing(level)),
                           node({.width = pct(100), .height = px(5), .border = Edges::all(px(1))},
                                BorderColor::all(Color::black()))
                               .children(existing(fill))));
    // A dark line directly over a light one reads as a groove that sets the character level apart
    // from the skills below it. It is added inside the loop, so it is absent when `Level` has no
    // row.
    if (skill == types::SkillType::Level) {
      root.add(node({.width = pct(100), .height = px(1), .border = {px(0), px(0), px(1), px(1)}},
                    BorderColor{.top = style::kDarkBevel,
                                .right = Color::transparent(),
                                .bottom = style::kLightBevel,
                                .left = Color::transparent()}));
    }
  }
  return engine::ui::spawn(commands, std::move(root));
}

void update_skills_window(engine::World& world) {
  const auto& state = world.res<state::SkillsState>();
  // New values are collected first and written after the queries have finished, so no component is
  // opened for writing while a query is still being walked.
  std::vector<std::pair<Entity, std::string>> texts;
  std::vector<std::pair<Entity, types::SkillProgress>> fills;
  for (auto [row] : world.query<const ExperienceRow>())
    texts.emplace_back(row.value, shop::state::grouped(state.experience));
  for (auto [row] : world.query<const SpeedRow>())
    texts.emplace_back(row.value, fmt::format("{}", state.speed));
  for (auto [row] : world.query<const SkillRow>()) {
    const auto found = state.skills.find(row.skill);
    // When a full list has dropped this skill, its row stays and keeps showing the last level and
    // bar.
    if (found == state.skills.end()) continue;
    texts.emplace_back(row.level, fmt::format("{}", found->second.level));
    fills.emplace_back(row.fill, found->second);
  }
  for (auto& [entity, text] : texts) set_text(world, entity, std::move(text));
  for (const auto& [entity, progress] : fills) {
    auto node = world.get_mut<Node>(entity);
    // As with the texts, an equal width is not written, so an unchanged bar does not count as a
    // changed node.
    if (node && node.get().style.width != fill_width(progress))
      node.edit().style.width = fill_width(progress);
  }
}

}  // namespace game_ui::skills::window
