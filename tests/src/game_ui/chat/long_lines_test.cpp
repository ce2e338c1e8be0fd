// Chat lines of any length on the in-game screen: each wraps inside the
// message panel, a word wider than the panel and a speaker's long name
// included, and no line moves the screen's other parts.
#include <string>

#include <gtest/gtest.h>

#include <engine/ui/node.hpp>

#include "game_ui/chat/events.hpp"
#include "game_ui/chat/panel.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/rightpanel.hpp"
#include "src/game_ui/hud/hud_app.hpp"

namespace {

using hud_tests::HudApp;

// Repeats a 25-character phrase until it is long enough, then cuts the surplus: 150 is exactly six
// repeats, while 30 would grow to 50 and be cut back.
std::string words(std::size_t length) {
  std::string out;
  while (out.size() < length) out += "and the wolves came down ";
  out.resize(length);
  return out;
}

TEST(LongChatLines, WrapInsideThePanelAndMoveNothingElse) {
  struct Case {
    const char* name;
    std::string text;
    // Used by the cases that vary the text; the last case replaces it to make the name the long
    // part.
    std::string speaker = "Bram";
  };
  const Case cases[] = {
      {"150 characters of words", words(150)},
      {"400 characters of words", words(400)},
      {"4,000 characters without a space", std::string(4000, 'w')},
      {"a speaker's name of 300 characters", "hello", std::string(300, 'n')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [width, height] : {std::pair{1280.0f, 720.0f}, std::pair{668.0f, 405.0f}}) {
      SCOPED_TRACE(width);
      // Each case and window size gets its own screen, so no earlier line affects the
      // measurements.
      HudApp hud(width, height);
      // These three rectangles are taken before the line arrives and serve as the baseline for the
      // comparisons below.
      const auto right = hud.computed(hud.single<game_ui::rightpanel::RightPanel>()).rect();
      const auto view = hud.computed(hud.single<game_ui::game_overlay::GameViewport>()).rect();
      const auto panel = hud.computed(hud.single<game_ui::chat::panel::MessagePanel>()).rect();

      hud.world().commands().trigger(game_ui::chat::events::AppendChatMessage{c.text, c.speaker});
      hud.world().flush();
      hud.t.step_frames(3);

      EXPECT_EQ(hud.computed(hud.single<game_ui::rightpanel::RightPanel>()).rect(), right);
      EXPECT_EQ(hud.computed(hud.single<game_ui::game_overlay::GameViewport>()).rect(), view);
      const auto& shown = hud.computed(hud.single<game_ui::chat::panel::MessagePanel>());
      EXPECT_EQ(shown.rect(), panel);
      // An unchanged outer rectangle is not enough, because content can spill out of a box that
      // keeps its size; this compares the content's width with the panel's.
      EXPECT_LE(shown.content_size.width, shown.size.width) << "the line is wider than the panel";
    }
  }
}

}  // namespace
