/*
 * Checks the mapping from SDL scancodes to engine key codes from two sides: a sweep proves that it
 * is one-to-one and covers the whole enum, and a table pins down pairs that are easily swapped.
 */
#include <engine/window/scancodes.hpp>

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>

#include <map>

namespace {

using engine::KeyCode;

TEST(Scancodes, EveryKeyCodeComesFromExactlyOneScancode) {
  std::map<KeyCode, int> seen;
  // The sweep goes one step past the valid range at both ends, -1 and SDL_NUM_SCANCODES, so
  // out-of-range numbers are looked up too.
  for (int sc = -1; sc <= SDL_NUM_SCANCODES; ++sc) {
    if (auto key = engine::key_code_from_scancode(sc)) {
      // emplace keeps the first entry when the key is already present, so seen[*key] in the
      // message is the earlier scancode.
      EXPECT_TRUE(seen.emplace(*key, sc).second)
          << engine::key_code_name(*key) << " from scancodes " << seen[*key] << " and " << sc;
    }
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(KeyCode::Count));
}

TEST(Scancodes, KeysThatAreEasyToConfuse) {
  struct Case {
    SDL_Scancode scancode;
    KeyCode key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_RETURN, KeyCode::Enter},
      {SDL_SCANCODE_KP_ENTER, KeyCode::NumpadEnter},
      {SDL_SCANCODE_0, KeyCode::Digit0},
      {SDL_SCANCODE_KP_0, KeyCode::Numpad0},
      {SDL_SCANCODE_GRAVE, KeyCode::Backquote},
      {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote},
      {SDL_SCANCODE_LGUI, KeyCode::SuperLeft},
      {SDL_SCANCODE_RALT, KeyCode::AltRight},
      {SDL_SCANCODE_KP_PERIOD, KeyCode::NumpadDecimal},
      {SDL_SCANCODE_KP_MINUS, KeyCode::NumpadSubtract},
      {SDL_SCANCODE_EQUALS, KeyCode::Equal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::key_code_from_scancode(c.scancode), c.key)
        << "scancode " << static_cast<int>(c.scancode);
  }
  EXPECT_FALSE(engine::key_code_from_scancode(SDL_SCANCODE_F13).has_value());
  EXPECT_FALSE(engine::key_code_from_scancode(SDL_SCANCODE_UNKNOWN).has_value());
}

}  // namespace
