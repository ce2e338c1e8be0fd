// Context menus through the game's UI plugin: picks by position, what closes
// a menu and what does not, hover, one menu at a time, and menus kept
// inside the window.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ui/look.hpp>

#include "game_ui/context_menu.hpp"
#include "game_ui/modal.hpp"
#include "toolkit_app.hpp"

namespace {

using namespace toolkit_tests;
using engine::KeyCode;
using engine::MouseButton;
using engine::ui::BackgroundColor;
using engine::ui::Color;
using game_ui::context_menu::ContextMenu;
using game_ui::context_menu::ContextMenuEntry;
using game_ui::context_menu::ContextMenuPanel;
using game_ui::context_menu::ContextMenuPicked;
using game_ui::context_menu::ContextMenuRoot;
using game_ui::context_menu::ContextMenuRow;
using game_ui::context_menu::ContextMenuSeparator;

// "Look", a line, "Use", a greyed "Trade".
std::vector<ContextMenuEntry> look_use_trade() {
  // The fields are the text, whether the entry is enabled, and whether it is a separator. The line
  // sits at position 1, so "Use" is at position 2 and "Trade" at 3.
  return {{"Look", true, false}, {"", true, true}, {"Use", true, false}, {"Trade", false, false}};
}

// The entities of one open menu. Rows holds enabled and greyed rows alike but no separators, so
// for look_use_trade() rows[1] is "Use" and rows[2] is "Trade", one less than their positions in
// the entry list.
struct Menu {
  Entity root;
  Entity panel;
  std::vector<Entity> rows;
  std::vector<Entity> separators;
};

// Spawns the menu and looks its parts up once it exists. The at(0) throws if there is no panel,
// which fails the test here instead of at a later click.
Menu open(ToolkitApp& app, std::vector<ContextMenuEntry> entries, float x = 100, float y = 100) {
  Menu m;
  m.root = app.build([&](engine::Commands& c) {
    return ContextMenu{std::move(entries)}.spawn(c, app.ui(), x, y);
  });
  m.panel = app.find<ContextMenuPanel>(m.root).at(0);
  m.rows = app.find<ContextMenuRow>(m.root);
  m.separators = app.find<ContextMenuSeparator>(m.root);
  return m;
}

TEST(ContextMenu, PickReportsThePositionWithSeparatorsCountedAndCloses) {
  ToolkitApp app;
  const Menu menu = open(app, look_use_trade());
  ASSERT_EQ(menu.rows.size(), 3u);
  ASSERT_EQ(menu.separators.size(), 1u);
  // Index 1 among the rows, but value 2: the separator takes a position of its own. A caller can
  // therefore use the value directly as an index into the list it passed in.
  EXPECT_EQ(app.world().get<ContextMenuRow>(menu.rows[1])->value, 2u);

  std::vector<std::pair<std::size_t, bool>> picks;  // value, menu alive when seen
  // A custom observer and not record(), because whether the menu is still alive has to be asked
  // while the pick is being delivered. After the click it would be too late.
  app.world().add_observer<ContextMenuPicked>([&](World& w, engine::On<ContextMenuPicked>& on) {
    EXPECT_EQ(on->menu, menu.root);
    picks.emplace_back(on->value, w.alive(on->menu));
  });
  app.click(menu.rows[1]);
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].first, 2u);
  EXPECT_TRUE(picks[0].second) << "the pick is reported before the menu goes";
  EXPECT_FALSE(app.world().alive(menu.root));
  EXPECT_FALSE(app.world().alive(menu.panel));
}

// No case may produce a pick. Only a click outside closes the menu, with either button tried; any
// click that lands on the panel leaves it open, even one on an enabled row when the button is not
// the left one.
TEST(ContextMenu, ClicksThatCloseAndClicksThatDoNot) {
  enum class Where { UseRow, GreyRow, Separator, Padding, Outside };
  const struct {
    const char* name;
    Where where;
    MouseButton button;
    bool closes;
  } cases[] = {
      {"right click on a row", Where::UseRow, MouseButton::Right, false},
      {"middle click on a row", Where::UseRow, MouseButton::Middle, false},
      {"click on a greyed row", Where::GreyRow, MouseButton::Left, false},
      {"click on a separator", Where::Separator, MouseButton::Left, false},
      {"click on the panel's padding", Where::Padding, MouseButton::Left, false},
      {"click outside", Where::Outside, MouseButton::Left, true},
      {"right click outside", Where::Outside, MouseButton::Right, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each case, so a menu closed or a button pressed in one cannot affect the next.
    ToolkitApp app;
    const Menu menu = open(app, look_use_trade());
    const auto picks = app.record<ContextMenuPicked>();
    const ComputedNode& panel = app.computed(menu.panel);
    switch (c.where) {
      case Where::UseRow: app.click(menu.rows[1], c.button); break;
      case Where::GreyRow: app.click(menu.rows[2], c.button); break;
      case Where::Separator: app.click(menu.separators[0], c.button); break;
      case Where::Padding:
        // Two pixels in from the panel's corner lies in its padding, before the first row begins.
        app.click_at(panel.position.x + 2, panel.position.y + 2, c.button);
        break;
      // The menu was opened at 100, 100 and is far too small to reach this point, which is still
      // inside the 800 by 600 window.
      case Where::Outside: app.click_at(600, 500, c.button); break;
    }
    EXPECT_TRUE(picks->empty());
    EXPECT_EQ(app.world().alive(menu.root), !c.closes);
  }
}

TEST(ContextMenu, EnabledRowsHighlightUnderThePointerAndGreyedRowsNever) {
  ToolkitApp app;
  const Menu menu = open(app, look_use_trade());
  const Color highlight{0.25f, 0.32f, 0.45f, 1};
  // Reads the colour anew on each call, since it changes with the pointer.
  const auto background = [&](Entity row) { return app.world().get<BackgroundColor>(row)->color; };

  const auto [use_x, use_y] = app.centre(menu.rows[1]);
  app.move(use_x, use_y);
  EXPECT_EQ(background(menu.rows[1]), highlight);
  EXPECT_EQ(background(menu.rows[0]), Color::transparent());

  // Moving from "Use" to the greyed row checks two things at once: the row that was left loses its
  // highlight, and the greyed one does not gain it.
  const auto [grey_x, grey_y] = app.centre(menu.rows[2]);
  app.move(grey_x, grey_y);
  EXPECT_EQ(background(menu.rows[1]), Color::transparent());
  EXPECT_EQ(background(menu.rows[2]), Color::transparent());
}

// Only one menu root may exist at a time. The query looks through the whole world, so a leftover
// root would show up even if no test held its entity.
TEST(ContextMenu, AnotherMenuReplacesTheOpenOne) {
  ToolkitApp app;
  const Menu first = open(app, look_use_trade());
  const Menu second = open(app, {{"Attack", true, false}}, 300, 300);
  EXPECT_FALSE(app.world().alive(first.root));
  EXPECT_EQ(app.world().query<Entity>(engine::With<ContextMenuRoot>{}).entities(),
            std::vector<Entity>{second.root});

  // Two opened within the same flush: the later one stays.
  const auto [a, b] = app.build([&](engine::Commands& c) {
    // Both spawns are queued before either menu has been built, so the second cannot rely on the
    // first being there already to be replaced.
    const Entity x = ContextMenu{look_use_trade()}.spawn(c, app.ui(), 10, 10);
    const Entity y = ContextMenu{look_use_trade()}.spawn(c, app.ui(), 20, 20);
    return std::pair{x, y};
  });
  EXPECT_FALSE(app.world().alive(a));
  EXPECT_EQ(app.world().query<Entity>(engine::With<ContextMenuRoot>{}).entities(),
            std::vector<Entity>{b});
}

// One key press serves both: the menu closes, and the dialog under it gets its cancel answer. An
// open menu does not keep Escape from the dialog.
TEST(ContextMenu, EscapeClosesTheMenuAndAnswersADialogToo) {
  ToolkitApp app;
  const Entity dialog = app.build([&](engine::Commands& c) {
    return game_ui::modal::ModalDialog{
        .title = "Q",
        .buttons = {{game_ui::modal::DialogResponse::ok(), "Ok"},
                    {game_ui::modal::DialogResponse::cancel(), "Cancel"}}}
        .spawn(c, app.ui(), app.order())
        .root;
  });
  const Menu menu = open(app, look_use_trade());
  // Recorded only now, just before the key press, so the single answer expected must come from
  // Escape.
  const auto answers = app.record<game_ui::modal::DialogButtonPressed>();
  app.keys({KeyCode::Escape});
  EXPECT_FALSE(app.world().alive(menu.root));
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(answers->front().root, dialog);
  EXPECT_EQ(answers->front().response, game_ui::modal::DialogResponse::cancel());
}

// Without entries nothing gives the panel its width, so the minimum of 120 shows. No row can be
// picked either, which leaves the click outside as the way to close it with the pointer.
TEST(ContextMenu, EmptyMenuIsAMinimumPanelThatStillClosesOnAClickOutside) {
  ToolkitApp app;
  const Menu menu = open(app, {});
  EXPECT_EQ(app.computed(menu.panel).size.width, 120);
  app.click_at(600, 500);
  EXPECT_FALSE(app.world().alive(menu.root));
}

// A panel is at least 120 wide, so one opened at x 790 would reach 910; it is shifted left until
// its right edge is at 800. Opened at y 595 it is shifted up until its bottom edge is at 600. A
// negative point is brought to 0, and each axis is corrected apart from the other.
TEST(ContextMenu, MenusAreMovedBackInsideTheWindow) {
  const struct {
    const char* name;
    float scale;
    float x, y;
    // Where the panel's right and bottom edges (or left and top) should end
    // up: -1 means "at the window's far edge".
    float want_left, want_top;
  } cases[] = {
      {"inside: left where it was opened", 1, 100, 100, 100, 100},
      {"crossing the right edge", 1, 790, 100, -1, 100},
      {"crossing the bottom edge", 1, 100, 595, 100, -1},
      {"at a negative point", 1, -30, -5, 0, 0},
      {"crossing the right edge at scale 2", 2, 790, 100, -1, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitApp app(GameState::InGame, c.scale);
    const Menu menu = open(app, look_use_trade(), c.x, c.y);
    app.t.step();  // moved in the frame after the first layout, laid out again
    const ComputedNode& panel = app.computed(menu.panel);
    // Computed positions and sizes are in physical pixels. Multiplied by the inverse scale they
    // are back in the units the menu was opened with, so the scale 2 case can expect the same 800
    // and 600.
    const float inv = panel.inverse_scale_factor;
    const float left = panel.position.x * inv;
    const float top = panel.position.y * inv;
    const float right = (panel.position.x + panel.size.width) * inv;
    const float bottom = (panel.position.y + panel.size.height) * inv;
    // Zero is a real expected position, so only a negative value selects the far edge. There the
    // right edge is compared, since the left one depends on how wide the text makes the panel.
    if (c.want_left < 0) {
      EXPECT_FLOAT_EQ(right, 800);
    } else {
      EXPECT_FLOAT_EQ(left, c.want_left);
    }
    if (c.want_top < 0) {
      EXPECT_FLOAT_EQ(bottom, 600);
    } else {
      EXPECT_FLOAT_EQ(top, c.want_top);
    }
  }
}

}  // namespace
