// The floating dialog: dragged by its title without limits, a close button
// that only reports, and its place under context menus and modal dialogs.
#include <gtest/gtest.h>

#include <engine/ui/node.hpp>

#include "game_ui/context_menu.hpp"
#include "game_ui/floating.hpp"
#include "game_ui/modal.hpp"
#include "toolkit_app.hpp"

namespace {

using namespace toolkit_tests;
using engine::MouseButton;
using game_ui::floating::FloatingDialog;
using game_ui::floating::FloatingDialogClosed;
using game_ui::floating::SpawnedFloatingDialog;

// The spawn runs inside app.build, which passes its result back out, so a test gets the dialog's
// entities directly.
SpawnedFloatingDialog open(ToolkitApp& app) {
  return app.build([&](engine::Commands& c) {
    return FloatingDialog{.title = "Trade", .position = {200, 150}, .width = 250}.spawn(c,
                                                                                        app.ui());
  });
}

// The title bar is the first child of the frame's body.
Entity title_bar(ToolkitApp& app, Entity frame) {
  const Entity body = app.world().children(frame)->list.at(0);
  return app.world().children(body)->list.at(0);
}

// Found by position: index 1 of the title bar. A node put before the button in the bar would make
// this return that node instead.
Entity close_button(ToolkitApp& app, Entity frame) {
  return app.world().children(title_bar(app, frame))->list.at(1);
}

// Gives a copy of the style the node asks for, not its laid-out place. A test has to call it again
// after a change to see the new values.
engine::ui::Style style(ToolkitApp& app, Entity e) {
  return app.world().get<engine::ui::Node>(e)->style;
}

// The two moves after the press are (+5, -3) and (+10, -5), together (+15, -8), so left goes from
// 200 to 215 and top from 150 to 142.
TEST(FloatingDialog, DraggingTheTitleMovesTheDialogByTheSummedMovement) {
  ToolkitApp app;
  const SpawnedFloatingDialog dialog = open(app);
  EXPECT_EQ(app.computed(dialog.frame).position.x, 200);
  EXPECT_EQ(app.computed(dialog.frame).size.width, 250);

  // Grab the title bar left of the close button.
  const ComputedNode& bar = app.computed(title_bar(app, dialog.frame));
  // Plain numbers taken before the drag, so the later moves are all measured from the first grab
  // point although the bar itself travels.
  const float x = bar.position.x + 20;
  const float y = bar.center().y;
  app.move(x, y);
  app.press();
  app.move(x + 5, y - 3);
  app.move(x + 15, y - 8);
  app.release();
  EXPECT_EQ(style(app, dialog.frame).left, engine::ui::Length::px(215));
  EXPECT_EQ(style(app, dialog.frame).top, engine::ui::Length::px(142));
  app.t.step();
  EXPECT_EQ(app.computed(dialog.frame).position.x, 215);

  // Nothing holds it inside the window.
  app.move(x + 15, y - 8);
  // The bar has moved by (+15, -8) too, so this press lands on the same spot of it. The pointer
  // then goes 615 px left, which puts the dialog at 215 - 615 = -400.
  app.press();
  app.move(x - 600, y - 8);
  app.release();
  EXPECT_EQ(style(app, dialog.frame).left, engine::ui::Length::px(215 - 615));
}

TEST(FloatingDialog, CloseButtonReportsAnyClickAndLeavesTheDialogToItsOwner) {
  ToolkitApp app;
  const SpawnedFloatingDialog dialog = open(app);
  const Entity close = close_button(app, dialog.frame);
  const ComputedNode& bar = app.computed(title_bar(app, dialog.frame));
  const ComputedNode& button = app.computed(close);
  EXPECT_EQ(button.size.width, 10);
  EXPECT_EQ(button.position.x + button.size.width, bar.position.x + bar.size.width - 6)
      << "at the bar's right end";

  const auto closed = app.record<FloatingDialogClosed>();
  app.click(close);
  app.click(close, MouseButton::Right);
  // Stops here on a wrong count: with an empty list the loop below would pass without checking a
  // dialog.
  ASSERT_EQ(closed->size(), 2u);
  for (const auto& e : *closed) EXPECT_EQ(e.dialog, dialog.frame);
  EXPECT_TRUE(app.world().alive(dialog.frame));
}

TEST(FloatingDialog, StaysUnderContextMenusAndModalDialogs) {
  ToolkitApp app;
  const SpawnedFloatingDialog dialog = open(app);
  const Entity menu = app.build([&](engine::Commands& c) {
    return game_ui::context_menu::ContextMenu{{{"Look", true, false}}}.spawn(c, app.ui(), 10, 10);
  });
  const Entity modal = app.build([&](engine::Commands& c) {
    return game_ui::modal::ModalDialog::message("Note", "Hello", c, app.ui(), app.order());
  });
  const auto stack = [&](Entity e) { return app.computed(e).stack_index; };
  // Two comparisons order all three: dialog under menu, menu under modal.
  EXPECT_LT(stack(close_button(app, dialog.frame)), stack(menu));
  EXPECT_LT(stack(menu), stack(modal));

  // Under the modal's cover the close button cannot be clicked.
  const auto closed = app.record<FloatingDialogClosed>();
  app.click(close_button(app, dialog.frame));
  EXPECT_TRUE(closed->empty());
}

TEST(FloatingDialog, OverlaysOfTheGameGoWhenItEnds) {
  ToolkitApp app;
  const SpawnedFloatingDialog dialog = open(app);
  const Entity menu = app.build([&](engine::Commands& c) {
    return game_ui::context_menu::ContextMenu{{{"Look", true, false}}}.spawn(c, app.ui(), 10, 10);
  });
  // The test despawns nothing itself, so leaving the game must be what removes both entities.
  app.enter(GameState::LoginScreen);
  EXPECT_FALSE(app.world().alive(dialog.frame));
  EXPECT_FALSE(app.world().alive(menu));
}

}  // namespace
