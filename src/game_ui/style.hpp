// The colours of the game's interface, in one place, named by what they
// colour. A raised bevel is light on the top and left edges and dark on the
// right and bottom; a sunken one is the reverse, so a pressed button or an
// inset box reads as pushed into the panel. Also the icon well and the
// slider thumb the dialogs share, so each is drawn alike everywhere.
#pragma once

#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/slider.hpp>
#include <engine/ui/style.hpp>

namespace game_ui::style {

using engine::ui::Color;

// Bevels and faces.

/// The light edge of a bevel, 117/255 grey.
inline constexpr Color kLightBevel{117 / 255.0f, 117 / 255.0f, 117 / 255.0f, 1};
/// The dark edge of a bevel, 37/255 grey.
inline constexpr Color kDarkBevel{37 / 255.0f, 37 / 255.0f, 37 / 255.0f, 1};
/// The face of a raised tab or a slider's and list bar's thumb.
inline constexpr Color kRaisedFace{0.34f, 0.34f, 0.34f, 1};
/// The inside of a sunken well: slots, icon boxes, lists, check boxes, fields.
inline constexpr Color kWell{0.198f, 0.202f, 0.206f, 1};
/// The inside of a text field and of the character list, darker than a well.
inline constexpr Color kFieldBackground{0.098f, 0.102f, 0.106f, 1};
/// The faint white film over a hovered panel button.
inline constexpr Color kHoverFilm{1, 1, 1, 0.06f};

// Text.

/// Label and body text, 192/255 grey.
inline constexpr Color kLabelGrey{192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1};
/// Typed text, names and the shown tab's title: nearly white.
inline constexpr Color kBrightText{0.95f, 0.95f, 0.95f, 1};
/// The title of a tab not shown.
inline constexpr Color kDimTitle{0.5f, 0.5f, 0.5f, 1};
/// The title of a chat tab with unread lines.
inline constexpr Color kUnreadTitle{0.85f, 0.2f, 0.2f, 1};
/// A menu line that cannot be chosen, a ware that cannot be traded.
inline constexpr Color kDisabledText{0.45f, 0.45f, 0.45f, 1};
/// The prompt of an empty search or name field, 128/255 grey.
inline constexpr Color kPromptText{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
/// The prompt of an empty login field: white, barely there.
inline constexpr Color kLoginPrompt{1, 1, 1, 0.2f};
/// A hotkey already bound elsewhere.
inline constexpr Color kWarningText{0.95f, 0.30f, 0.30f, 1};
/// The game's name on the title screen.
inline constexpr Color kTitleGold{0.91f, 0.78f, 0.38f, 1};
/// A chat channel's lines unless the channel says otherwise.
inline constexpr Color kChannelText{0.94f, 0.94f, 0.0f, 1.0f};
/// The lines a look at the map writes into the local chat.
inline constexpr Color kLookText{0.0f, 188.0f / 255.0f, 0.0f, 1.0f};

// Lists, scrolling and marks.

/// The chosen line of a list or the line under the pointer in a menu.
inline constexpr Color kSelectedRow{0.25f, 0.32f, 0.45f, 1};
/// A scrollbar's thumb in windows and the chat.
inline constexpr Color kScrollbarThumb{0.486f, 0.486f, 0.529f, 1.0f};
/// The chat's scrollbar track: the field background, a little see-through.
inline constexpr Color kChatScrollTrack{0.098f, 0.102f, 0.106f, 0.8f};
/// The part of a cooldown still running, a grey veil.
inline constexpr Color kCooldownVeil{0.345098f, 0.345098f, 0.345098f, 0.666667f};
/// The part of a cooldown already passed: nothing.
inline constexpr Color kCooldownPassed{0, 0, 0, 0};
/// The outline of an inventory slot an item is dragged over.
inline constexpr Color kDragOutline{0.8f, 0.8f, 0.8f, 1};
/// The skill bar's fill.
inline constexpr Color kSkillFill{1, 0, 0, 1};
/// The shade behind the title screen's loading ring.
inline constexpr Color kLoadingShade{0, 0, 0, 0.45f};
/// The crosshair over the player's tile on the minimap.
inline constexpr Color kMinimapCrosshair = Color::white();
/// The minimap's picture, shown as drawn.
inline constexpr Color kMinimapTint = Color::white();

/// Light top and left, dark right and bottom.
constexpr engine::ui::BorderColor raised_bevel() {
  return {.top = kLightBevel, .right = kDarkBevel, .bottom = kDarkBevel, .left = kLightBevel};
}

/// Dark top and left, light right and bottom.
constexpr engine::ui::BorderColor sunken_bevel() {
  return {.top = kDarkBevel, .right = kLightBevel, .bottom = kLightBevel, .left = kDarkBevel};
}

/// A square sunken box of `side` logical pixels with a 1-pixel bevel, its
/// content centred: the well an item or spell icon sits in.
inline engine::ui::Style icon_box(float side) {
  using namespace engine::ui;
  return {.width = px(side),
          .height = px(side),
          .border = Edges::all(px(1)),
          .justify_content = JustifyContent::Center,
          .align_items = AlignItems::Center};
}

/// A slider's thumb: a raised 10-pixel block the height of its track.
inline engine::ui::UiTree slider_thumb() {
  using namespace engine::ui;
  return node({.position_type = PositionType::Absolute,
               .width = px(10),
               .height = pct(100),
               .border = Edges::all(px(1))},
              SliderThumb{}, raised_bevel(), BackgroundColor{kRaisedFace});
}

}  // namespace game_ui::style
