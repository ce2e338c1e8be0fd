// The player's options: one resource for the whole run, read by the systems
// whose drawing they switch. The member defaults are the built-in values;
// `key_repeat_ms` stays within 50..500 whoever writes it.
#pragma once

#include <cstdint>

namespace game_ui::settings::state {

struct Settings {
  bool show_fps = false;
  bool show_ping = true;
  bool vsync = false;
  bool show_names = true;
  bool show_health_bars = true;
  bool show_damage_numbers = true;
  bool show_speech = true;
  std::uint16_t key_repeat_ms = 200;

  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace game_ui::settings::state
