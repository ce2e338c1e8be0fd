/*
 * Checks that key_code_name gives every key code below Count a distinct, non-empty name, that a
 * few codes format through fmt as fixed strings, and that Count itself has an empty name.
 */
#include <engine/input/key_code.hpp>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using engine::KeyCode;

TEST(KeyCode, EveryCodeHasItsOwnName) {
  std::set<std::string> names;
  for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i) {
    const auto name = engine::key_code_name(static_cast<KeyCode>(i));
    EXPECT_FALSE(name.empty()) << "code " << i;
    // The set drops duplicates, so two codes with one name leave it smaller than Count.
    names.emplace(name);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(KeyCode::Count));
}

TEST(KeyCode, NamesAreTheW3cCodes) {
  EXPECT_EQ(fmt::format("{}", KeyCode::KeyW), "KeyW");
  EXPECT_EQ(fmt::format("{}", KeyCode::Digit0), "Digit0");
  EXPECT_EQ(fmt::format("{}", KeyCode::NumpadEnter), "NumpadEnter");
  EXPECT_EQ(fmt::format("{}", KeyCode::Backquote), "Backquote");
  EXPECT_EQ(fmt::format("{}", KeyCode::F12), "F12");
  EXPECT_EQ(engine::key_code_name(KeyCode::Count), "");
}

}  // namespace
