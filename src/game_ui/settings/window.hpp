// The options window: a modal dialog with three pages behind a tab strip,
// seven on/off toggles and the key-repeat slider. Every change goes to
// `Settings` at once (there is no apply step); the ticks, the thumb and the
// readout mirror `Settings` each frame while the window exists. At most one
// window is open; reopening starts on the first page.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <engine/ecs/world.hpp>
#include <engine/ui/slider.hpp>

#include "game_ui/modal.hpp"
#include "game_ui/settings/state.hpp"

namespace game_ui::settings::window {

/// Asks for the options window.
struct OpenOptionsWindow {};

/// The flags a toggle controls.
enum class SettingKey : std::uint8_t {
  ShowPing,
  ShowNames,
  ShowHealthBars,
  ShowDamageNumbers,
  ShowSpeech,
  ShowFps,
  Vsync
};

/// Shows one page (0 to 2).
struct SelectOptionsPage {
  std::uint8_t page = 0;
};
/// Inverts one flag of `Settings`.
struct FlipSetting {
  SettingKey key;
};

/// On the root of the options dialog.
struct OptionsWindow {};
/// On each tab button.
struct OptionsTab {
  std::uint8_t page = 0;
};
/// On each page node.
struct OptionsPage {
  std::uint8_t page = 0;
};
/// On the tick mark of each toggle row.
struct ToggleTick {
  SettingKey key;
};
/// On the key-repeat slider.
struct KeyRepeatSlider {};
/// On the text that shows the key-repeat interval.
struct KeyRepeatReadout {};

/// One toggle row: its page, its flag and its label.
struct ToggleRow {
  std::uint8_t page;
  SettingKey key;
  std::string_view label;
};
inline constexpr std::array<ToggleRow, 7> kToggleRows{{
    {0, SettingKey::ShowPing, "Show ping"},
    {0, SettingKey::ShowNames, "Show names"},
    {0, SettingKey::ShowHealthBars, "Show health bars"},
    {0, SettingKey::ShowDamageNumbers, "Show damage numbers"},
    {0, SettingKey::ShowSpeech, "Show speech"},
    {1, SettingKey::ShowFps, "Show FPS"},
    {1, SettingKey::Vsync, "VSync"},
}};
inline constexpr std::array<std::string_view, 3> kPageTitles{"Interface", "Graphics", "Controls"};

/// The field of `settings` that `key` names.
bool& setting_flag(state::Settings& settings, SettingKey key);

/// The interval a slider value stands for: rounded, kept within 50..500;
/// 200 for a value that is not finite.
std::uint16_t key_repeat_from_slider(float value);

void on_open_options_window(engine::World& world, engine::On<OpenOptionsWindow>& event);
void on_select_options_page(engine::World& world, engine::On<SelectOptionsPage>& event);
void on_flip_setting(engine::World& world, engine::On<FlipSetting>& event);
void on_key_repeat_slider(engine::World& world, engine::On<engine::ui::SliderValueChange>& event);
void on_options_button(engine::World& world, engine::On<modal::DialogButtonPressed>& event);

/// Update systems while the window exists: the ticks follow the flags; the
/// thumb follows the slider's value and the readout the stored interval.
void sync_toggle_ticks(engine::World& world);
void sync_options_slider(engine::World& world);

}  // namespace game_ui::settings::window
