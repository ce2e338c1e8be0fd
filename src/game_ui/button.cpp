#include "game_ui/button.hpp"

#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/style.hpp"

namespace game_ui::button {

namespace {

using engine::Entity;
using namespace engine::ui;

Node centred_fill() {
  Node n;
  n.style.width = Length::percent(100);
  n.style.height = Length::percent(100);
  n.style.justify_content = JustifyContent::Center;
  n.style.align_items = AlignItems::Center;
  return n;
}

}  // namespace

Entity spawn_panel_button(engine::Commands& commands, std::string label,
                          std::optional<assets::ImageHandle> icon, const assets::GameUiAssets& ui,
                          std::optional<ButtonSize> size) {
  Entity face;
  if (icon) {
    face = commands.spawn(Node{}, UiImage{.image = std::move(*icon)});
  } else {
    face = commands.spawn(centred_fill());
    const Entity inner = commands.spawn(
        centred_fill(), UiImage{.image = ui.background_light, .mode = ImageMode::Tile});
    const Entity text = commands.spawn(Node{}, UiText{.text = std::move(label),
                                                      .font = ui.font_bold,
                                                      .size = 11,
                                                      .weight = engine::text::FontWeight::Bold,
                                                      .color = style::kLabelGrey});
    commands.add_child(inner, text);
    commands.add_child(face, inner);
  }

  Node root;
  if (size) {
    root.style.min_width = Length::px(size->min_width);
    root.style.min_height = Length::px(size->height);
  }
  root.style.border = Edges::all(Length::px(1));
  root.style.justify_content = JustifyContent::Center;
  root.style.align_items = AlignItems::Center;
  const Entity button =
      commands.spawn(std::move(root), PanelButton{}, Interaction::None, style::raised_bevel());
  commands.add_child(button, face);

  Node overlay;
  overlay.style.position_type = PositionType::Absolute;
  overlay.style.width = Length::percent(100);
  overlay.style.height = Length::percent(100);
  const Entity highlight = commands.spawn(std::move(overlay), PanelButtonHighlight{},
                                          BackgroundColor{Color::transparent()});
  commands.add_child(button, highlight);
  return button;
}

void panel_button_hover(engine::World& world) {
  auto& commands = world.commands();
  for (auto [button, interaction, children] :
       world.query<Entity, const Interaction, engine::Opt<const engine::Children>>(
           engine::With<PanelButton>{}, engine::Changed<Interaction>{})) {
    const bool pressed = interaction == Interaction::Pressed;
    commands.insert(button, pressed ? style::sunken_bevel() : style::raised_bevel());
    const Color film =
        interaction == Interaction::Hovered ? style::kHoverFilm : Color::transparent();
    if (!children) continue;
    for (Entity child : *children) {
      if (!world.has<PanelButtonHighlight>(child)) continue;
      if (auto background = world.get_mut<BackgroundColor>(child))
        background.set_if_neq(BackgroundColor{film});
    }
  }
}

}  // namespace game_ui::button
