/*
 * Builds a bevelled button as a small node tree and changes its look when the pointer's state on
 * it changes. The root carries the bevel and the `Interaction`; under it lie the face and, after
 * that, a transparent overlay stretched over the button. Spawning sets the idle look. From then on
 * the hover system swaps the root's bevel and looks for the overlay by its marker among the root's
 * direct children, so the overlay must not be nested any deeper.
 */
#include "game_ui/button.hpp"

#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/style.hpp"

namespace game_ui::button {

namespace {

using engine::Entity;
using namespace engine::ui;

Style centred_fill() {
  return {.width = pct(100),
          .height = pct(100),
          .justify_content = JustifyContent::Center,
          .align_items = AlignItems::Center};
}

UiTree face(std::string label, std::optional<assets::ImageHandle> icon,
            const assets::GameUiAssets& ui) {
  // A given icon wins: the label is then dropped, and no light texture is laid behind the picture.
  if (icon) return node({}, UiImage{.image = std::move(*icon)});
  return node(centred_fill())
      .children(node(centred_fill(), UiImage{.image = ui.background_light, .mode = ImageMode::Tile})
                    .children(node({}, UiText{.text = std::move(label),
                                              .font = ui.font_bold,
                                              .size = 11,
                                              .weight = engine::text::FontWeight::Bold,
                                              .color = style::kLabelGrey})));
}

}  // namespace

Entity spawn_panel_button(engine::Commands& commands, std::string label,
                          std::optional<assets::ImageHandle> icon, const assets::GameUiAssets& ui,
                          std::optional<ButtonSize> size) {
  // The overlay is positioned absolutely, so it covers the face instead of taking a place beside
  // it in the centred layout.
  return spawn(
      commands,
      node({.min_width = size ? px(size->min_width) : Length{},
            .min_height = size ? px(size->height) : Length{},
            .border = Edges::all(px(1)),
            .justify_content = JustifyContent::Center,
            .align_items = AlignItems::Center},
           PanelButton{}, Interaction::None, style::raised_bevel())
          .children(
              face(std::move(label), std::move(icon), ui),
              node({.position_type = PositionType::Absolute, .width = pct(100), .height = pct(100)},
                   PanelButtonHighlight{}, BackgroundColor{Color::transparent()})));
}

void panel_button_hover(engine::World& world) {
  auto& commands = world.commands();
  for (auto [button, interaction, children] :
       world.query<Entity, const Interaction, engine::Opt<const engine::Children>>(
           engine::With<PanelButton>{}, engine::Changed<Interaction>{})) {
    // Bevel and film are chosen separately: `Hovered` gives raised with the film, `Pressed` sunken
    // without it, `None` raised without it. Pressing a hovered button therefore also takes the
    // film away.
    const bool pressed = interaction == Interaction::Pressed;
    commands.insert(button, pressed ? style::sunken_bevel() : style::raised_bevel());
    const Color film =
        interaction == Interaction::Hovered ? style::kHoverFilm : Color::transparent();
    if (!children) continue;
    // The colour is written only when it differs, so going from `Pressed` to `None`, both
    // transparent, does not mark the overlay as changed.
    for (Entity child : *children) {
      if (!world.has<PanelButtonHighlight>(child)) continue;
      if (auto background = world.get_mut<BackgroundColor>(child))
        background.set_if_neq(BackgroundColor{film});
    }
  }
}

}  // namespace game_ui::button
