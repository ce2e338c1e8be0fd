/*
 * Translates between key presses, hotkeys and their text form through one name table. A key press
 * becomes a hotkey if its key is in the table, with the modifiers read from the keys held at that
 * moment. Writing looks the table up by key and parsing looks it up by name, so both directions
 * agree as long as its rows do.
 */
#include "player/hotkey.hpp"

#include <algorithm>
#include <array>

namespace player::hotkey {

namespace {

using engine::KeyCode;

// Keys and names must each be unique, since lookups stop at the first match, and no name may
// contain "+", which the parser splits on. The size must match the rows: a spare row would have an
// empty name, and "Ctrl+" would then parse.
constexpr std::array<KeyName, 69> kKeyNames{{
    {KeyCode::F1, "F1"},          {KeyCode::F2, "F2"},
    {KeyCode::F3, "F3"},          {KeyCode::F4, "F4"},
    {KeyCode::F5, "F5"},          {KeyCode::F6, "F6"},
    {KeyCode::F7, "F7"},          {KeyCode::F8, "F8"},
    {KeyCode::F9, "F9"},          {KeyCode::F10, "F10"},
    {KeyCode::F11, "F11"},        {KeyCode::F12, "F12"},
    {KeyCode::Digit0, "0"},       {KeyCode::Digit1, "1"},
    {KeyCode::Digit2, "2"},       {KeyCode::Digit3, "3"},
    {KeyCode::Digit4, "4"},       {KeyCode::Digit5, "5"},
    {KeyCode::Digit6, "6"},       {KeyCode::Digit7, "7"},
    {KeyCode::Digit8, "8"},       {KeyCode::Digit9, "9"},
    {KeyCode::KeyA, "A"},         {KeyCode::KeyB, "B"},
    {KeyCode::KeyC, "C"},         {KeyCode::KeyD, "D"},
    {KeyCode::KeyE, "E"},         {KeyCode::KeyF, "F"},
    {KeyCode::KeyG, "G"},         {KeyCode::KeyH, "H"},
    {KeyCode::KeyI, "I"},         {KeyCode::KeyJ, "J"},
    {KeyCode::KeyK, "K"},         {KeyCode::KeyL, "L"},
    {KeyCode::KeyM, "M"},         {KeyCode::KeyN, "N"},
    {KeyCode::KeyO, "O"},         {KeyCode::KeyP, "P"},
    {KeyCode::KeyQ, "Q"},         {KeyCode::KeyR, "R"},
    {KeyCode::KeyS, "S"},         {KeyCode::KeyT, "T"},
    {KeyCode::KeyU, "U"},         {KeyCode::KeyV, "V"},
    {KeyCode::KeyW, "W"},         {KeyCode::KeyX, "X"},
    {KeyCode::KeyY, "Y"},         {KeyCode::KeyZ, "Z"},
    {KeyCode::Numpad0, "Num0"},   {KeyCode::Numpad1, "Num1"},
    {KeyCode::Numpad2, "Num2"},   {KeyCode::Numpad3, "Num3"},
    {KeyCode::Numpad4, "Num4"},   {KeyCode::Numpad5, "Num5"},
    {KeyCode::Numpad6, "Num6"},   {KeyCode::Numpad7, "Num7"},
    {KeyCode::Numpad8, "Num8"},   {KeyCode::Numpad9, "Num9"},
    {KeyCode::Insert, "Ins"},     {KeyCode::Delete, "Del"},
    {KeyCode::Home, "Home"},      {KeyCode::End, "End"},
    {KeyCode::PageUp, "PgUp"},    {KeyCode::PageDown, "PgDn"},
    {KeyCode::ArrowUp, "Up"},     {KeyCode::ArrowDown, "Down"},
    {KeyCode::ArrowLeft, "Left"}, {KeyCode::ArrowRight, "Right"},
    {KeyCode::Enter, "Enter"},
}};

// The left and right key of a modifier count as the same, so a hotkey does not record which one
// was held.
bool held(std::span<const KeyCode> pressed, KeyCode a, KeyCode b) {
  return std::ranges::find(pressed, a) != pressed.end() ||
         std::ranges::find(pressed, b) != pressed.end();
}

}  // namespace

std::span<const KeyName> key_names() { return kKeyNames; }

std::optional<std::string_view> key_name(KeyCode key) {
  const auto it = std::ranges::find(kKeyNames, key, &KeyName::key);
  if (it == kKeyNames.end()) return std::nullopt;
  return it->name;
}

std::optional<Hotkey> Hotkey::from_input(KeyCode key, std::span<const KeyCode> pressed) {
  // Ctrl, Shift and Alt are not in the table themselves, so pressing one alone makes no hotkey.
  if (!key_name(key)) return std::nullopt;
  return Hotkey{key, held(pressed, KeyCode::ControlLeft, KeyCode::ControlRight),
                held(pressed, KeyCode::ShiftLeft, KeyCode::ShiftRight),
                held(pressed, KeyCode::AltLeft, KeyCode::AltRight)};
}

std::string Hotkey::long_label() const {
  std::string label;
  // The fixed order gives equal hotkeys equal labels, whatever order the modifiers had when
  // parsed.
  if (ctrl) label += "Ctrl+";
  if (shift) label += "Shift+";
  if (alt) label += "Alt+";
  label += key_name(key).value_or("?");
  return label;
}

std::string HotkeyError::message() const {
  switch (kind) {
    case Kind::NotAHotkey: return fmt::format("not a hotkey: {}", text);
    case Kind::NotAString: return "a hotkey must be a string or null";
  }
  // Reached just for a `kind` outside the enumerators; it keeps a return on that path.
  return "not a hotkey";
}

std::expected<Hotkey, HotkeyError> parse_hotkey(std::string_view text) {
  // The error carries the whole input, not the part that failed.
  const auto fail = [&] {
    return std::unexpected(HotkeyError{HotkeyError::Kind::NotAHotkey, std::string(text)});
  };
  Hotkey hotkey;
  std::string_view rest = text;
  // "Ctrl+Shift+F1" sheds "Ctrl", then "Shift", and leaves "F1" for the table. Matching is exact:
  // "ctrl+F1" and "Ctrl + F1" both fail.
  for (;;) {
    const auto plus = rest.find('+');
    if (plus == std::string_view::npos) break;
    const auto part = rest.substr(0, plus);
    if (part == "Ctrl") {
      hotkey.ctrl = true;
    } else if (part == "Shift") {
      hotkey.shift = true;
    } else if (part == "Alt") {
      hotkey.alt = true;
    } else {
      return fail();
    }
    rest.remove_prefix(plus + 1);
  }
  // Text ending in "+" leaves an empty rest here, which matches no name and fails, as does empty
  // input.
  const auto it = std::ranges::find(kKeyNames, rest, &KeyName::name);
  if (it == kKeyNames.end()) return fail();
  hotkey.key = it->key;
  return hotkey;
}

}  // namespace player::hotkey
