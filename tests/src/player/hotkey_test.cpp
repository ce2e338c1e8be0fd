/*
 * Checks how hotkeys are named, captured, written and read back. The name table feeds each of
 * these: a key without a name cannot be captured and is written as a question mark. Labels put the
 * modifiers in one fixed order, while the text reader takes them in any order, so a label that is
 * read and written again comes out normalised. The JSON reader builds on the same text form and
 * adds null as a valid value meaning no hotkey.
 */
#include "player/hotkey.hpp"

#include <set>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "player/keyboard.hpp"

namespace {

using engine::KeyCode;
using player::hotkey::Hotkey;
using player::hotkey::HotkeyError;

TEST(KeyNames, SixtyNineDistinctKeysAndNames) {
  const auto names = player::hotkey::key_names();
  // Fatal on a mismatch, because front() and back() below need a table that is not empty.
  ASSERT_EQ(names.size(), 69U);
  // Sets drop duplicates, so a key or name listed twice would leave its set below 69 although the
  // table has 69 rows.
  std::set<KeyCode> keys;
  std::set<std::string_view> texts;
  for (const auto& row : names) {
    keys.insert(row.key);
    texts.insert(row.name);
  }
  EXPECT_EQ(keys.size(), 69U);
  EXPECT_EQ(texts.size(), 69U);
  EXPECT_EQ(names.front().name, "F1");
  EXPECT_EQ(names.back().name, "Enter");
}

TEST(KeyNames, NamedAndUnnamedKeys) {
  // Enter has a name but NumpadEnter has none, so the two must not be folded together.
  const std::vector<std::pair<KeyCode, std::optional<std::string_view>>> cases = {
      {KeyCode::KeyW, "W"},
      {KeyCode::Digit0, "0"},
      {KeyCode::Numpad5, "Num5"},
      {KeyCode::Insert, "Ins"},
      {KeyCode::Delete, "Del"},
      {KeyCode::PageUp, "PgUp"},
      {KeyCode::PageDown, "PgDn"},
      {KeyCode::ArrowUp, "Up"},
      {KeyCode::ArrowRight, "Right"},
      {KeyCode::F12, "F12"},
      {KeyCode::Enter, "Enter"},
      {KeyCode::Space, std::nullopt},
      {KeyCode::Escape, std::nullopt},
      {KeyCode::Tab, std::nullopt},
      {KeyCode::Backspace, std::nullopt},
      {KeyCode::ShiftLeft, std::nullopt},
      {KeyCode::NumpadEnter, std::nullopt},
      {KeyCode::NumpadAdd, std::nullopt},
      {KeyCode::Comma, std::nullopt},
      {KeyCode::SuperLeft, std::nullopt},
  };
  for (const auto& [key, name] : cases)
    EXPECT_EQ(player::hotkey::key_name(key), name) << engine::key_code_name(key);
}

TEST(Hotkey, FromInputReadsTheModifiersHeld) {
  struct Case {
    KeyCode key;
    std::vector<KeyCode> pressed;
    std::optional<Hotkey> expected;
  };
  // The flags after the key are Ctrl, Shift and Alt. Left and right modifiers count alike, Super
  // is ignored, and an unnamed key gives nothing whatever is held.
  const std::vector<Case> cases = {
      {KeyCode::KeyW, {}, Hotkey{KeyCode::KeyW}},
      {KeyCode::KeyW, {KeyCode::ControlLeft}, Hotkey{KeyCode::KeyW, true, false, false}},
      {KeyCode::KeyW,
       {KeyCode::ControlRight, KeyCode::ShiftRight},
       Hotkey{KeyCode::KeyW, true, true, false}},
      {KeyCode::F1,
       {KeyCode::AltRight, KeyCode::ShiftLeft},
       Hotkey{KeyCode::F1, false, true, true}},
      {KeyCode::Numpad0, {KeyCode::SuperLeft}, Hotkey{KeyCode::Numpad0}},
      {KeyCode::Space, {}, std::nullopt},
      {KeyCode::Escape, {KeyCode::ControlLeft, KeyCode::ShiftLeft, KeyCode::AltLeft}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hotkey::from_input(c.key, c.pressed), c.expected) << engine::key_code_name(c.key);
}

TEST(Hotkey, LongLabelWritesModifiersInFixedOrder) {
  // Space is built by hand here, since from_input refuses it.
  const std::vector<std::pair<Hotkey, std::string>> cases = {
      {{KeyCode::KeyW, false, true, false}, "Shift+W"},
      {{KeyCode::F12, true, true, true}, "Ctrl+Shift+Alt+F12"},
      {{KeyCode::Numpad5}, "Num5"},
      {{KeyCode::KeyA, true, false, true}, "Ctrl+Alt+A"},
      {{KeyCode::Space, true}, "Ctrl+?"},
  };
  for (const auto& [hotkey, label] : cases) EXPECT_EQ(hotkey.long_label(), label);
}

TEST(Hotkey, TextFormReadsModifiersInAnyOrder) {
  // A repeated modifier is accepted and simply sets its flag again.
  const std::vector<std::pair<std::string, Hotkey>> cases = {
      {"Alt+Shift+Ctrl+F1", {KeyCode::F1, true, true, true}},
      {"Shift+Shift+A", {KeyCode::KeyA, false, true, false}},
      {"Up", {KeyCode::ArrowUp}},
      {"Ctrl+0", {KeyCode::Digit0, true}},
      {"Alt+PgDn", {KeyCode::PageDown, false, false, true}},
  };
  for (const auto& [text, hotkey] : cases)
    EXPECT_EQ(player::hotkey::parse_hotkey(text), hotkey) << text;
  EXPECT_EQ(player::hotkey::parse_hotkey("Alt+Shift+Ctrl+F1")->long_label(), "Ctrl+Shift+Alt+F1");
}

TEST(Hotkey, MalformedTextsNameThemselves) {
  // Names are case-sensitive, and each plus sign needs a modifier before it and something after
  // it. The loop variable is a std::string so that the expected message can be concatenated.
  for (const std::string text :
       {"ctrl+A", "Ctrl+", "+A", "Space", "A+B", "", "w", "Ctrl++A", "Ctrl+A+"}) {
    const auto read = player::hotkey::parse_hotkey(text);
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().message(), "not a hotkey: " + text);
  }
}

TEST(Hotkey, EveryWrittenHotkeyReadsBack) {
  for (const auto& row : player::hotkey::key_names()) {
    // The three low bits stand for Ctrl, Shift and Alt: 5 is binary 101, which gives Ctrl+Alt and
    // the key.
    for (int bits = 0; bits < 8; ++bits) {
      const Hotkey hotkey{row.key, (bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
      EXPECT_EQ(player::hotkey::parse_hotkey(hotkey.long_label()), hotkey) << hotkey.long_label();
    }
  }
}

TEST(Hotkey, JsonValueNullStringOrError) {
  using Read = std::expected<std::optional<Hotkey>, HotkeyError>;
  // Null is a successful read that holds no hotkey, which differs from an error.
  EXPECT_EQ(player::hotkey::read_hotkey(nlohmann::json::parse(" null")), Read{std::nullopt});
  EXPECT_EQ(player::hotkey::read_hotkey(nlohmann::json::parse("\"Shift+W\"")),
            (Read{Hotkey{KeyCode::KeyW, false, true, false}}));
  EXPECT_EQ(player::hotkey::read_hotkey(nlohmann::ordered_json::parse("\"F5\"")),
            Read{Hotkey{KeyCode::F5}});
  const auto bad = player::hotkey::read_hotkey(nlohmann::json::parse("\"ctrl+A\""));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "not a hotkey: ctrl+A");
  for (const char* text : {"5", "true", "[]", "{}"}) {
    const auto other = player::hotkey::read_hotkey(nlohmann::json::parse(text));
    ASSERT_FALSE(other) << text;
    EXPECT_EQ(other.error().kind, HotkeyError::Kind::NotAString) << text;
  }
}

}  // namespace
