// A window's title stays on one line in its title bar: a title too wide for
// the room the buttons leave is cut between characters and ends with an
// ellipsis, whichever way the window got it.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <engine/ui/text.hpp>

#include "game_ui/window/title.hpp"
#include "window_app.hpp"

namespace {

using namespace window_tests;
using engine::ui::UiText;

TEST(FitTitle, CutsBetweenCharactersAndEndsWithAnEllipsis) {
  // 8 pixels a character, the ellipsis one character too.
  engine::ui::FixedWidthMeasurer measurer(8, 16);
  const engine::ui::TextStyle style{0, 9, 800, engine::ui::TextWrap::None};
  const struct {
    std::string_view title;
    float width;
    std::string_view want;
  } cases[] = {
      {"Backpack", 148, "Backpack"},
      {"", 0, ""},
      {"exactly eighteen c", 144, "exactly eighteen c"},
      {"nineteen characters", 144, "nineteen characte\u2026"},
      {"abc   defgh", 40, "abc\u2026"},  // no spaces before the ellipsis
      {"\u00e9\u00e9\u00e9\u00e9\u00e9", 32, "\u00e9\u00e9\u00e9\u2026"},  // never half a character
      {"Backpack", 4, "\u2026"},  // not even one character fits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(game_ui::window::fit_title(c.title, c.width, measurer, style, 1), c.want);
  }
}

// A title of 255 characters keeps to one line of its bar, cut before the
// buttons, however the window got it.
TEST(WindowTitle, ALongTitleIsCutToOneLineBeforeTheButtons) {
  WindowApp app;
  std::string long_title;
  while (long_title.size() < 255) long_title += "Treasure ";
  long_title.resize(255);
  const Entity window = app.add(long_title, 100);
  app.step();
  const Entity other = app.add("Bag", 100);
  app.step(2);
  ASSERT_EQ(app.identity(other).dock_id, app.identity(window).dock_id);

  const auto check = [&](std::string_view want) {
    const auto bar = app.children(app.title_bar(window));
    const Entity text = bar[0];
    EXPECT_EQ(app.world().get<UiText>(text)->text, want);
    EXPECT_EQ(app.height(text), 16) << "one line";
    EXPECT_LE(app.computed(text).rect().max.x, app.computed(bar[1]).position.x);
    // The window below keeps its place under a bar of 12 pixels.
    EXPECT_EQ(app.height(app.title_bar(window)), 12);
    EXPECT_EQ(app.top(other), app.top(window) + app.height(window));
  };
  // 172 pixels of bar less two buttons and their gaps leave 148: 17
  // characters and the ellipsis.
  check("Treasure Treasure\u2026");

  const Entity content = app.world().spawn(Node{});
  app.world().trigger(
      ReplaceUIWindowContent{"Chest " + long_title, {}, content, app.identity(window).id});
  app.step(2);
  check("Chest Treasure Tr\u2026");
}

}  // namespace
