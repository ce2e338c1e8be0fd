#include "game_ui/skills/window.hpp"

#include <engine/ecs/query.hpp>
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

Node spread_row() {
  Node row;
  row.style.width = pct(100);
  row.style.flex_direction = FlexDirection::Row;
  row.style.justify_content = JustifyContent::SpaceBetween;
  return row;
}

/// The fill of a bar: its share of the frame, unclamped so that more than
/// a whole level shows as an overfilled bar.
Length fill_width(types::SkillProgress progress) {
  return pct(static_cast<float>(progress.percent_bp) / 100.0f);
}

void set_text(engine::World& world, Entity entity, std::string text) {
  if (auto found = world.get_mut<UiText>(entity); found && found.get().text != text)
    found.edit().text = std::move(text);
}

}  // namespace

Entity spawn_label(engine::Commands& commands, const assets::FontHandle& font, std::string text) {
  return commands.spawn(Node{}, UiText{.text = std::move(text),
                                       .font = font,
                                       .size = 11,
                                       .weight = engine::text::FontWeight::Bold,
                                       .color = style::kLabelGrey,
                                       .antialias = true});
}

Entity spawn_skills_content(engine::Commands& commands, const assets::GameUiAssets& ui,
                            const state::SkillsState& state) {
  Node root_node;
  root_node.style.width = pct(100);
  root_node.style.flex_direction = FlexDirection::Column;
  root_node.style.padding = Edges::all(px(4));
  root_node.style.row_gap = px(10);
  const Entity root = commands.spawn(
      std::move(root_node), SkillsWindow{},
      UiImage{.image = ui.background_light, .mode = ImageMode::Tile, .tile_scale = 1});

  const auto value_row = [&](std::string label, std::string value) {
    const Entity row = commands.spawn(spread_row());
    const Entity value_text = spawn_label(commands, ui.font_bold, std::move(value));
    commands.add_child(row, spawn_label(commands, ui.font_bold, std::move(label)));
    commands.add_child(row, value_text);
    commands.add_child(root, row);
    return std::pair{row, value_text};
  };
  const auto [experience_row, experience_value] =
      value_row("Experience", shop::state::grouped(state.experience));
  commands.insert(experience_row, ExperienceRow{experience_value});
  const auto [speed_row, speed_value] = value_row("Speed", fmt::format("{}", state.speed));
  commands.insert(speed_row, SpeedRow{speed_value});

  for (const auto skill : kRowOrder) {
    const auto found = state.skills.find(skill);
    if (found == state.skills.end()) continue;
    Node row_node;
    row_node.style.width = pct(100);
    row_node.style.flex_direction = FlexDirection::Column;
    const Entity row = commands.spawn(std::move(row_node));

    const Entity header = commands.spawn(spread_row());
    const Entity level =
        spawn_label(commands, ui.font_bold, fmt::format("{}", found->second.level));
    commands.add_child(header,
                       spawn_label(commands, ui.font_bold, std::string(state::skill_label(skill))));
    commands.add_child(header, level);

    Node frame_node;
    frame_node.style.width = pct(100);
    frame_node.style.height = px(5);
    frame_node.style.border = Edges::all(px(1));
    const Entity frame = commands.spawn(std::move(frame_node), BorderColor::all(Color::black()));
    Node fill_node;
    fill_node.style.height = pct(100);
    fill_node.style.width = fill_width(found->second);
    const Entity fill = commands.spawn(std::move(fill_node), BackgroundColor{Color{1, 0, 0, 1}});
    commands.add_child(frame, fill);

    commands.add_child(row, header);
    commands.add_child(row, frame);
    commands.insert(row, SkillRow{level, fill, skill});
    commands.add_child(root, row);

    if (skill == types::SkillType::Level) {
      Node divider;
      divider.style.width = pct(100);
      divider.style.height = px(1);
      divider.style.border = {px(0), px(0), px(1), px(1)};
      const Entity line = commands.spawn(
          std::move(divider), BorderColor{.top = Color{0.145098f, 0.145098f, 0.145098f, 1},
                                          .right = Color::transparent(),
                                          .bottom = Color{0.4588235f, 0.4588235f, 0.4588235f, 1},
                                          .left = Color::transparent()});
      commands.add_child(root, line);
    }
  }
  return root;
}

void update_skills_window(engine::World& world) {
  const auto& state = world.res<state::SkillsState>();
  std::vector<std::pair<Entity, std::string>> texts;
  std::vector<std::pair<Entity, types::SkillProgress>> fills;
  for (auto [row] : world.query<const ExperienceRow>())
    texts.emplace_back(row.value, shop::state::grouped(state.experience));
  for (auto [row] : world.query<const SpeedRow>())
    texts.emplace_back(row.value, fmt::format("{}", state.speed));
  for (auto [row] : world.query<const SkillRow>()) {
    const auto found = state.skills.find(row.skill);
    if (found == state.skills.end()) continue;
    texts.emplace_back(row.level, fmt::format("{}", found->second.level));
    fills.emplace_back(row.fill, found->second);
  }
  for (auto& [entity, text] : texts) set_text(world, entity, std::move(text));
  for (const auto& [entity, progress] : fills) {
    auto node = world.get_mut<Node>(entity);
    if (node && node.get().style.width != fill_width(progress))
      node.edit().style.width = fill_width(progress);
  }
}

}  // namespace game_ui::skills::window
