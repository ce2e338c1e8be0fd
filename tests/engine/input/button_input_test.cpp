/*
 * Plays short scripts of presses and releases into a ButtonInput and compares its three lists:
 * held, just pressed and just released. clear_just() stands for the end of a frame; it empties the
 * two "just" lists and leaves held buttons alone, while reset_all() empties everything. A last
 * test asks the same state through the single-button queries.
 */
#include <engine/input/button_input.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::ButtonInput;

// One step of a scripted frame: 'p' presses, 'r' releases, 'A' releases all,
// 'c' clears the just-state, 'R' resets everything.
struct Step {
  char op;
  // Read only by 'p' and 'r'; the other steps act on all buttons and leave it at 0.
  int button = 0;
};

struct Case {
  std::string name;
  std::vector<Step> steps;
  std::vector<int> pressed;
  std::vector<int> just_pressed;
  std::vector<int> just_released;
  // Found by GoogleTest when it prints a parameter, so a failure shows the case's name.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// A span has no equality operator, so the lists are copied into vectors for comparison.
std::vector<int> to_vector(std::span<const int> s) { return {s.begin(), s.end()}; }

class ButtonInputScript : public ::testing::TestWithParam<Case> {};

TEST_P(ButtonInputScript, EndsInExpectedState) {
  const Case& c = GetParam();
  ButtonInput<int> input;
  for (const Step& s : c.steps) {
    switch (s.op) {
      case 'p': input.press(s.button); break;
      case 'r': input.release(s.button); break;
      case 'A': input.release_all(); break;
      case 'c': input.clear_just(); break;
      case 'R': input.reset_all(); break;
    }
  }
  EXPECT_EQ(to_vector(input.get_pressed()), c.pressed);
  EXPECT_EQ(to_vector(input.get_just_pressed()), c.just_pressed);
  EXPECT_EQ(to_vector(input.get_just_released()), c.just_released);
}

// The lists after the steps are held, just pressed and just released. Pressing, releasing and
// pressing 1 within a frame leaves it in all three, but only once in each. The lambda turns the
// case names into test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ButtonInputScript,
    ::testing::Values(
        Case{"JustPressedKeepsArrivalOrder",
             {{'p', 3}, {'p', 1}, {'p', 2}},
             {3, 1, 2},
             {3, 1, 2},
             {}},
        Case{"RepeatPressIsNotPressedAgain", {{'p', 1}, {'c'}, {'p', 1}}, {1}, {}, {}},
        Case{"DoublePressInOneFrameListedOnce", {{'p', 1}, {'r', 1}, {'p', 1}}, {1}, {1}, {1}},
        Case{"PressAndReleaseInOneFrame", {{'p', 5}, {'r', 5}}, {}, {5}, {5}},
        Case{"ReleaseOfUnheldIgnored", {{'r', 4}}, {}, {}, {}},
        Case{"HeldSurvivesFrameEnd", {{'p', 1}, {'p', 2}, {'c'}, {'r', 1}}, {2}, {}, {1}},
        Case{"ReleaseAllReportsEachHeld", {{'p', 1}, {'p', 2}, {'c'}, {'A'}}, {}, {}, {1, 2}},
        Case{"ResetForgetsWithoutReleases", {{'p', 1}, {'p', 2}, {'R'}}, {}, {}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(ButtonInput, QueriesMatchState) {
  ButtonInput<int> input;
  input.press(7);
  input.press(8);
  input.clear_just();
  input.release(8);
  EXPECT_TRUE(input.pressed(7));
  EXPECT_FALSE(input.just_pressed(7));
  EXPECT_TRUE(input.just_released(8));
  EXPECT_TRUE(input.any_pressed({1, 7}));
  // 1 was never pressed and 8 has been released, so neither is held.
  EXPECT_FALSE(input.any_pressed({1, 8}));
}

}  // namespace
