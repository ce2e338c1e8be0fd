// The bevelled panel button: a text label on the light texture, or an icon,
// inside a 1-pixel bevel. The button does nothing when clicked; its owner
// attaches the click observer. `panel_button_hover` keeps the look in step
// with the pointer: sunken while pressed, a faint white film while hovered.
#pragma once

#include <optional>
#include <string>

#include <engine/ecs/world.hpp>

#include "game_ui/assets.hpp"

namespace game_ui::button {

/// On the root node of a panel button (which also tracks `Interaction`).
struct PanelButton {};

/// On the button's hover overlay, drawn over the face.
struct PanelButtonHighlight {};

/// Minimum width and height of a button, logical pixels.
struct ButtonSize {
  float min_width = 0;
  float height = 0;
};

/// Spawns a panel button showing `icon` when given, else `label`, and gives
/// its root. The caller appends it where it belongs.
engine::Entity spawn_panel_button(engine::Commands& commands, std::string label,
                                  std::optional<assets::ImageHandle> icon,
                                  const assets::GameUiAssets& ui, std::optional<ButtonSize> size);

/// Update system: gives each panel button whose interaction changed the
/// bevel and overlay of its new state.
void panel_button_hover(engine::World& world);

}  // namespace game_ui::button
