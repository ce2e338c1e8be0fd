// A hotkey: one physical key with the state of Ctrl, Shift and Alt. Only the
// 69 keys of the name table can be part of one; every hotkey this program
// makes names one of them, so its text form ("Ctrl+Shift+F1", "Num5", "Up")
// always reads back to the same hotkey.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <engine/input/key_code.hpp>

namespace player::hotkey {

/// A key with the modifiers that must be held with it.
struct Hotkey {
  engine::KeyCode key = engine::KeyCode::KeyA;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;

  friend bool operator==(const Hotkey&, const Hotkey&) = default;

  /// The hotkey of `key` with the modifiers held in `pressed`; none for a
  /// key without a name.
  static std::optional<Hotkey> from_input(engine::KeyCode key,
                                          std::span<const engine::KeyCode> pressed);

  /// The text form: "Ctrl+", "Shift+", "Alt+" as held, then the key's name
  /// ("?" for a key without one).
  std::string long_label() const;
};

/// One row of the name table.
struct KeyName {
  engine::KeyCode key;
  std::string_view name;
};

/// The 69 keys that may be part of a hotkey, with their short names.
std::span<const KeyName> key_names();

/// The short name of `key`; none for a key outside the table.
std::optional<std::string_view> key_name(engine::KeyCode key);

/// Why a text is no hotkey.
struct HotkeyError {
  enum class Kind { NotAHotkey, NotAString };
  Kind kind = Kind::NotAHotkey;
  /// The text as read (for `NotAHotkey`).
  std::string text;

  /// "not a hotkey: {}" with the text, or "a hotkey must be a string or null".
  std::string message() const;
  friend bool operator==(const HotkeyError&, const HotkeyError&) = default;
};

/// Reads the text form: modifiers "Ctrl", "Shift", "Alt" in any order (a
/// repeat is accepted), each followed by "+", then a key name of the table.
std::expected<Hotkey, HotkeyError> parse_hotkey(std::string_view text);

/// Reads an optional hotkey from a JSON value: null gives none, a string its
/// hotkey, anything else an error. Works for every nlohmann JSON flavour.
template <class Json>
std::expected<std::optional<Hotkey>, HotkeyError> read_hotkey(const Json& value) {
  if (value.is_null()) return std::optional<Hotkey>{};
  if (!value.is_string()) return std::unexpected(HotkeyError{HotkeyError::Kind::NotAString, {}});
  auto hotkey = parse_hotkey(value.template get_ref<const typename Json::string_t&>());
  if (!hotkey) return std::unexpected(hotkey.error());
  return std::optional<Hotkey>{*hotkey};
}

}  // namespace player::hotkey

template <>
struct std::hash<player::hotkey::Hotkey> {
  std::size_t operator()(const player::hotkey::Hotkey& h) const noexcept {
    return (static_cast<std::size_t>(h.key) << 3) | (std::size_t{h.ctrl} << 2) |
           (std::size_t{h.shift} << 1) | std::size_t{h.alt};
  }
};

/// Debug form: "Hotkey { key: KeyW, ctrl: false, shift: true, alt: false }".
template <>
struct fmt::formatter<player::hotkey::Hotkey> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const player::hotkey::Hotkey& h, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "Hotkey {{ key: {}, ctrl: {}, shift: {}, alt: {} }}", h.key,
                          h.ctrl, h.shift, h.alt);
  }
};
