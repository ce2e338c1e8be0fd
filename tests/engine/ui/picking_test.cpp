// Picking and pointer events through a headless app: event order, bubbling,
// pickable flags, interaction state, drags, scrolling.
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ui/ui_app_fixture.hpp"

namespace {

using namespace ui_fixture;
using engine::MouseButton;
using engine::On;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A dialog 300 x 100 at the top left holding a (x 0..100) and b (x 100..200);
// the rest of the dialog (x 200..300) is the dialog itself.
struct Scene {
  UiApp app;
  Entity dialog, a, b;

  // Both children are placed side by side in the order they are added, which gives the x ranges
  // above.
  Scene() {
    dialog = app.node({}, S().size(300, 100));
    a = app.node(dialog, S().size(100, 100));
    b = app.node(dialog, S().size(100, 100));
    app.step();  // lay out before the pointer arrives
  }

  // Runs a script of input, one frame per "|" group: "move X Y", "down",
  // "up", "right-down", "right-up", "wheel", "leave", "shift" (left Shift
  // goes down), "unshift" (it goes up).
  std::vector<std::string> run(const std::string& script) {
    // Input words only send events to the app; the single step at the end of a group makes it take
    // them in, in the order written. "down up" is therefore a press and release in one frame,
    // while "down | up" takes two.
    std::istringstream frames(script);
    std::string frame;
    while (std::getline(frames, frame, '|')) {
      std::istringstream words(frame);
      std::string w;
      while (words >> w) {
        if (w == "move") {
          float x = 0, y = 0;
          // A move takes the next two words as its coordinates, so they are not read as script
          // words.
          words >> x >> y;
          app.move(x, y);
        } else if (w == "down") {
          app.down();
        } else if (w == "up") {
          app.up();
        } else if (w == "right-down") {
          app.down(MouseButton::Right);
        } else if (w == "right-up") {
          app.up(MouseButton::Right);
        } else if (w == "wheel") {
          app.send(engine::MouseWheel{engine::MouseScrollUnit::Line, 0, -1});
        } else if (w == "leave") {
          app.leave();
        } else if (w == "shift" || w == "unshift") {
          app.send(engine::KeyboardInput{
              engine::KeyCode::ShiftLeft,
              w == "shift" ? engine::ButtonState::Pressed : engine::ButtonState::Released});
        } else {
          // A misspelt word fails the test instead of quietly leaving out an input.
          ADD_FAILURE() << "unknown script word " << w;
        }
      }
      app.step();
    }
    // Taking the log also empties it, so a test can run a first script for its setup and drop the
    // result, and a second run returns just what came after.
    return app.t.take_log();
  }
};

TEST(UiPicking, EventOrderLogs) {
  const struct {
    const char* name;
    const char* script;
    // "(bubbled)" marks an event that reached a node from a descendant. Over and Out bubble as
    // well, so going from a to b gives the dialog an Out and an Over although the pointer stayed
    // within it. Hover is settled before the buttons: when a press on a and a move to b share a
    // frame, Out a and Over b precede Press a. A click needs press and release on the same node; a
    // drag stays with the pressed node wherever the pointer goes.
    std::vector<std::string> log;
  } cases[] = {
      {"out of one child before over the next",
       "move 50 50 | move 150 50",
       {"Over a", "Over dialog (bubbled)", "Out a", "Out dialog (bubbled)", "Over b",
        "Over dialog (bubbled)"}},
      {"click on the pressed node, bubbling to the dialog",
       "move 150 50 | down up",
       {"Over b", "Over dialog (bubbled)", "Press b", "Press dialog (bubbled)", "Release b",
        "Release dialog (bubbled)", "Click b", "Click dialog (bubbled)"}},
      {"release elsewhere: no click, the drag ends on the pressed node",
       "move 150 50 | down | move 250 50 | up",
       {"Over b", "Over dialog (bubbled)", "Press b", "Press dialog (bubbled)", "Out b",
        "Out dialog (bubbled)", "Over dialog", "DragStart b", "DragStart dialog (bubbled)",
        "Drag b", "Drag dialog (bubbled)", "Release dialog", "DragEnd b",
        "DragEnd dialog (bubbled)"}},
      {"a drag released on its own node clicks before the drag ends",
       "move 110 50 | down | move 150 50 | up",
       {"Over b", "Over dialog (bubbled)", "Press b", "Press dialog (bubbled)", "DragStart b",
        "DragStart dialog (bubbled)", "Drag b", "Drag dialog (bubbled)", "Release b",
        "Release dialog (bubbled)", "Click b", "Click dialog (bubbled)", "DragEnd b",
        "DragEnd dialog (bubbled)"}},
      {"leaving the window is an out",
       "move 50 50 | leave",
       {"Over a", "Over dialog (bubbled)", "Out a", "Out dialog (bubbled)"}},
      {"outside every node nothing happens", "move 500 500 | down up | wheel", {}},
      {"wheel over a node",
       "move 150 50 | wheel",
       {"Over b", "Over dialog (bubbled)", "Scroll b", "Scroll dialog (bubbled)"}},
      {"a press and a move taken in together: pressed and dragged where the button went down",
       "move 50 50 | down move 150 50 | up",
       {"Over a", "Over dialog (bubbled)", "Out a", "Out dialog (bubbled)", "Over b",
        "Over dialog (bubbled)", "Press a", "Press dialog (bubbled)", "DragStart a",
        "DragStart dialog (bubbled)", "Drag a", "Drag dialog (bubbled)", "Release b",
        "Release dialog (bubbled)", "DragEnd a", "DragEnd dialog (bubbled)"}},
      {"a move and then a press taken in together: pressed where the pointer arrived",
       "move 50 50 | move 150 50 down | up",
       {"Over a", "Over dialog (bubbled)", "Out a", "Out dialog (bubbled)", "Over b",
        "Over dialog (bubbled)", "Press b", "Press dialog (bubbled)", "Release b",
        "Release dialog (bubbled)", "Click b", "Click dialog (bubbled)"}},
      {"secondary button clicks too",
       "move 50 50 | right-down | right-up",
       {"Over a", "Over dialog (bubbled)", "Press a", "Press dialog (bubbled)", "Release a",
        "Release dialog (bubbled)", "Click a", "Click dialog (bubbled)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so no hovered node, held button or log entry carries over.
    Scene s;
    s.app.log_events(s.dialog, "dialog");
    s.app.log_events(s.a, "a");
    s.app.log_events(s.b, "b");
    EXPECT_THAT(s.run(c.script), ElementsAreArray(c.log));
  }
}

TEST(UiPicking, StoppedEventsDoNotReachAncestors) {
  Scene s;
  s.app.log_events(s.dialog, "dialog");
  // Bound to b alone and run before the event reaches the dialog. The other event types are left
  // to bubble, which is why Over, Press and Release still show up in the dialog's log while Click
  // and Scroll do not.
  s.app.world().observe<Pointer<Click>>(
      s.b, [](World&, On<Pointer<Click>>& on) { on.stop_propagation(); });
  s.app.world().observe<Pointer<Scroll>>(
      s.b, [](World&, On<Pointer<Scroll>>& on) { on.stop_propagation(); });
  EXPECT_THAT(
      s.run("move 150 50 | down up | wheel"),
      ElementsAre("Over dialog (bubbled)", "Press dialog (bubbled)", "Release dialog (bubbled)"));
}

TEST(UiPicking, EventsCarryButtonPositionAndMovement) {
  Scene s;
  std::vector<std::string> seen;
  const auto fmt_point = [](Point p) { return fmt::format("({},{})", int(p.x), int(p.y)); };
  // The button is optional because a scroll has none; that case prints as "-".
  const auto button = [](const std::optional<PointerButton>& b) {
    return !b                               ? "-"
           : *b == PointerButton::Primary   ? "primary"
           : *b == PointerButton::Secondary ? "secondary"
                                            : "middle";
  };
  World& w = s.app.world();
  w.add_observer<Pointer<Press>>([&](World&, On<Pointer<Press>>& on) {
    // An observer added to the world runs again for each node the event bubbles through. Comparing
    // the two targets keeps the first call, so b or a and the dialog do not both record the same
    // event.
    if (on.target() == on.original_target())
      seen.push_back(std::string("press ") + button(on->button) + " at " +
                     fmt_point({on->position.x, on->position.y}));
  });
  // Delta is the movement since the last drag event, distance the movement since the press.
  w.add_observer<Pointer<Drag>>([&](World&, On<Pointer<Drag>>& on) {
    if (on.target() == on.original_target())
      seen.push_back("drag " + fmt_point(on->event.delta) + " total " +
                     fmt_point(on->event.distance));
  });
  w.add_observer<Pointer<DragEnd>>([&](World&, On<Pointer<DragEnd>>& on) {
    if (on.target() == on.original_target())
      seen.push_back("end total " + fmt_point(on->event.distance));
  });
  w.add_observer<Pointer<Scroll>>([&](World&, On<Pointer<Scroll>>& on) {
    if (on.target() == on.original_target())
      seen.push_back(std::string("scroll ") + button(on->button) + " " +
                     std::to_string(int(on->event.y)));
  });
  // The repeated move to (15, 12) changes nothing and so gives no drag. The next one goes from
  // (15, 12) to (20, 20): delta (5, 8), and (10, 10) in total from the press at (10, 10).
  s.run("move 10 10 | down | move 15 12 | move 15 12 | move 20 20 | up | wheel");
  EXPECT_THAT(seen, ElementsAre("press primary at (10,10)", "drag (5,2) total (5,2)",
                                "drag (5,8) total (10,10)", "end total (10,10)", "scroll - -1"));
}

TEST(UiPicking, ADragTakenInWithItsPressStartsWhereTheButtonWentDown) {
  Scene s;
  std::vector<std::string> seen;
  const auto fmt_point = [](Point p) { return fmt::format("({},{})", int(p.x), int(p.y)); };
  World& w = s.app.world();
  w.add_observer<Pointer<Press>>([&](World&, On<Pointer<Press>>& on) {
    if (on.target() == on.original_target())
      seen.push_back("press at " + fmt_point({on->position.x, on->position.y}));
  });
  // The start carries two points: where the button went down, and where the pointer is now.
  w.add_observer<Pointer<DragStart>>([&](World&, On<Pointer<DragStart>>& on) {
    if (on.target() == on.original_target())
      seen.push_back("start from " +
                     fmt_point({on->event.press_position.x, on->event.press_position.y}) + " at " +
                     fmt_point({on->position.x, on->position.y}));
  });
  w.add_observer<Pointer<Drag>>([&](World&, On<Pointer<Drag>>& on) {
    if (on.target() == on.original_target())
      seen.push_back("drag " + fmt_point(on->event.delta) + " total " +
                     fmt_point(on->event.distance));
  });
  // Press and first move share a frame, so the pointer is already at (15, 12) when the press is
  // handled. The press must still report (10, 10), and the first drag must cover the whole (5, 2),
  // or the distances would come out short.
  s.run("move 10 10 | down move 15 12 | move 20 20 | up");
  EXPECT_THAT(seen, ElementsAre("press at (10,10)", "start from (10,10) at (15,12)",
                                "drag (5,2) total (5,2)", "drag (5,8) total (10,10)"));
}

TEST(UiPicking, PickableFlagsDecideTargetAndHover) {
  const struct {
    const char* name;
    // Without a value the overlay gets no Pickable component at all. In the rows that set one
    // directly, the first flag is whether it blocks what lies below and the second whether it can
    // be hovered.
    std::optional<Pickable> overlay;
    std::vector<std::string> log;
    // Kept apart from the log because the two can differ: an overlay that does not block is the
    // one target of the Over event, yet a beneath it still counts as hovered.
    Interaction a_state;
  } cases[] = {
      {"an overlay without settings takes the pointer",
       std::nullopt,
       {"Over overlay"},
       Interaction::None},
      {"an ignored overlay is seen through", Pickable::ignore(), {"Over a"}, Interaction::Hovered},
      {"a hoverable overlay that does not block: target, and a is hovered too",
       Pickable{false, true},
       {"Over overlay"},
       Interaction::Hovered},
      {"a blocker that is not hoverable hides a and is no target",
       Pickable{true, false},
       {},
       Interaction::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UiApp app;
    // The component is added up front because the state is read back from it below.
    const Entity a = app.node({}, S().size(100, 100), Interaction::None);
    // Placed at (0, 0) with the same size as a, so it covers a completely and the pointer at (50,
    // 50) is over both.
    const Entity overlay = app.node({}, S().size(100, 100).abs(0, 0));
    if (c.overlay) app.world().insert(overlay, *c.overlay);
    app.log_events(a, "a");
    app.log_events(overlay, "overlay");
    app.step();
    app.move(50, 50);
    app.step();
    EXPECT_THAT(app.t.take_log(), ElementsAreArray(c.log));
    EXPECT_EQ(*app.world().get<Interaction>(a), c.a_state);
  }
}

TEST(UiPicking, InteractionAndHoveredFollowThePointerOverDescendants) {
  UiApp app;
  const Entity button = app.node({}, S().size(100, 40).padding(10), Interaction::None, Hovered{});
  app.node(button, S().size(20, 20));  // the label: the pointer is over it, not the button itself
  const Entity other = app.node({}, S().size(100, 40).abs(0, 100), Interaction::None);
  app.step();
  // Unlike the other tables, these rows are successive frames of one app, so each builds on the
  // button and pointer state left by the row before it. Their order matters.
  const struct {
    const char* action;
    std::function<void()> input;
    // Pressed needs both a held primary button that went down here and the pointer over the node.
    // Moving off gives None, and coming back while still holding gives Pressed again. The padding
    // of 10 puts the label at (10, 10) to (30, 30), so (15, 15) reaches the button through its
    // descendant.
    Interaction button_state;
    bool hovered;
  } frames[] = {
      {"over the label", [&] { app.move(15, 15); }, Interaction::Hovered, true},
      {"primary down", [&] { app.down(); }, Interaction::Pressed, true},
      {"off while held", [&] { app.move(300, 300); }, Interaction::None, false},
      {"back while held", [&] { app.move(15, 15); }, Interaction::Pressed, true},
      {"released", [&] { app.up(); }, Interaction::Hovered, true},
      {"secondary press does not press", [&] { app.down(MouseButton::Right); },
       Interaction::Hovered, true},
      {"left the window",
       [&] {
         // Lets go of the secondary button from the row before, so that the steps after the loop
         // start with no button held.
         app.up(MouseButton::Right);
         app.leave();
       },
       Interaction::None, false},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.action);
    f.input();
    app.step();
    EXPECT_EQ(*app.world().get<Interaction>(button), f.button_state);
    EXPECT_EQ(app.world().get<Hovered>(button)->value, f.hovered);
    // The second node lies at y 100 to 140, which none of these positions touch, so it has to stay
    // at None throughout.
    EXPECT_EQ(*app.world().get<Interaction>(other), Interaction::None);
  }
  // Pressed elsewhere, then moved over: hovered, not pressed.
  app.move(50, 120);
  // The press lands on the other node, at y 120. Holding the button while arriving here must not
  // count as pressing this one.
  app.down();
  app.step();
  app.move(50, 20);
  app.step();
  EXPECT_EQ(*app.world().get<Interaction>(button), Interaction::Hovered);
  // Pressed on the button and moved off within one frame: it was pressed.
  app.up();
  // The earlier press is released and the pointer brought back in a frame of its own, so the next
  // press is a new one that starts on the button.
  app.move(15, 15);
  app.step();
  app.down();
  app.move(300, 300);
  app.step();
  // The state shows where the pointer is at the end of the frame, so it is None even though the
  // press was on the button.
  EXPECT_EQ(*app.world().get<Interaction>(button), Interaction::None);
  app.move(15, 15);
  app.step();
  // Coming back proves that the press was remembered for this node, although no frame ever showed
  // it as pressed.
  EXPECT_EQ(*app.world().get<Interaction>(button), Interaction::Pressed);
}

TEST(UiPicking, HiddenClippedAndScaledNodes) {
  UiApp app;
  // The 2 is the scale factor. Pointer positions are sent in logical units while the boxes are
  // physical, so picking has to convert before it compares them.
  app.world().insert_resource(UiViewport{{400, 300}, 2});
  Node hidden = S().size(50, 50).abs(0, 0);
  hidden.visibility = engine::Visibility::Hidden;
  const Entity base = app.node({}, S().size(200, 100));
  const Entity invisible = app.node({}, hidden);
  // The frame clips at its own width, x 100 to 150, while its child keeps its full 100 because it
  // may not shrink.
  const Entity frame = app.node({}, S().size(50, 50).abs(100, 0).clip());
  const Entity spill =
      app.node(frame, S().size(100, 50).shrink(0));  // reaches x 200 but is cut at 150
  app.log_events(base, "base");
  app.log_events(invisible, "hidden");
  app.log_events(spill, "spill");
  app.step();
  // Logical (20, 20) is physical (40, 40): under the hidden node, which is skipped.
  app.move(20, 20);
  app.step();
  // Logical (170, 20) is inside spill's box but outside its clip.
  app.move(170, 20);
  app.step();
  app.move(120, 20);
  app.step();
  // The pointer at (170, 20) adds no entry: spill is cut off there, so base remains the target
  // from the first move. Spill takes over at (120, 20), inside the clip.
  EXPECT_THAT(app.t.take_log(), ElementsAre("Over base", "Out base", "Over spill"));
}

TEST(UiPicking, DespawnedTargetsAreSkipped) {
  Scene s;
  s.app.log_events(s.dialog, "dialog");
  // The log returned here is dropped, so the Over and Press of this setup do not appear in the
  // result below.
  s.run("move 150 50 | down");
  s.app.world().despawn(s.b);
  // With b gone, x 160 belongs to the dialog itself. The release there is no click, because the
  // press was on another node, and the move to 250 brings no drag event for the node that no
  // longer exists.
  EXPECT_THAT(s.run("move 160 50 | move 250 50 | up"),
              ElementsAre("Over dialog", "Release dialog"));
}

TEST(UiPicking, ADragWhoseNodeGoesAwayIsCancelledOnItsNearestAncestor) {
  const struct {
    const char* name;
    // Despawned while the drag lasts.
    bool whole_dialog;
    std::vector<std::string> log;
  } cases[] = {
      // Nothing more goes to b, and the next click is a click of its own.
      {"its parent takes the cancel",
       false,
       {"DragCancel dialog", "Over dialog", "Release dialog", "Press dialog", "Release dialog",
        "Click dialog"}},
      {"no ancestor is left: the drag ends without an event", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.app.log_events(s.dialog, "dialog");
    s.app.log_events(s.b, "b");
    // The last move stays on b but starts the drag; a press alone would leave nothing to cancel.
    s.run("move 150 50 | down | move 160 50");
    s.app.t.take_log();
    s.app.world().despawn(c.whole_dialog ? s.dialog : s.b);
    // The cancel is addressed to the dialog directly, so it lacks the "(bubbled)" mark. It
    // replaces the DragEnd: the release that follows gives neither that nor a click. The final
    // "down up" then clicks the dialog, which shows that nothing of the old press is left over.
    EXPECT_THAT(s.run("move 170 50 | up | down up"), ElementsAreArray(c.log));
  }
}

TEST(UiPicking, ClicksCarryTheModifiersHeldAtTheirOwnMoment) {
  // Everything of a "|" group comes in one frame, in the order written.
  const struct {
    // Reading the modifiers once per frame would fail here. In "shift down unshift up" Shift is up
    // by the end of the frame, yet the press must report it as held and the click must not. In "up
    // unshift" the button is released first, so the click still has it.
    const char* script;
    bool shift_at_press;
    bool shift_at_click;
  } cases[] = {
      {"move 50 50 | shift down up unshift", true, true},
      {"move 50 50 | down up shift | unshift", false, false},
      {"move 50 50 | shift down unshift up", true, false},
      {"move 50 50 | down shift | up unshift", false, true},
      {"move 50 50 | shift | down | up | unshift", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Scene s;
    std::vector<std::pair<std::string, bool>> seen;
    World& w = s.app.world();
    // Observing a alone gives one entry per event, with no need to filter out bubbled calls.
    w.observe<Pointer<Press>>(s.a, [&](World&, On<Pointer<Press>>& on) {
      seen.emplace_back("press", on->modifiers.shift);
    });
    w.observe<Pointer<Click>>(s.a, [&](World&, On<Pointer<Click>>& on) {
      seen.emplace_back("click", on->modifiers.shift);
    });
    s.run(c.script);
    EXPECT_THAT(seen, ElementsAre(std::pair<std::string, bool>{"press", c.shift_at_press},
                                  std::pair<std::string, bool>{"click", c.shift_at_click}));
  }
}

TEST(UiPicking, GlobalZIndexLayerBlocksWhatIsBelow) {
  UiApp app;
  const Entity screen = app.node({}, S().size(400, 400));
  const Entity button = app.node(screen, S().size(50, 50));
  // A root of its own, lifted by the global index above the whole tree of the screen and its
  // button, which it covers completely.
  const Entity modal = app.node({}, S().size(400, 400).abs(0, 0), GlobalZIndex{100});
  app.log_events(button, "button");
  app.log_events(modal, "modal");
  app.step();
  app.move(10, 10);
  app.down();
  app.up();
  app.step();
  // The button logs nothing although it lies under the pointer. The modal is a root, so no entry
  // is bubbled, and a click without movement starts no drag.
  EXPECT_THAT(app.t.take_log(),
              ElementsAre("Over modal", "Press modal", "Release modal", "Click modal"));
  app.world().despawn(modal);
  // Takes the removal in before the pointer moves again, so the next pick works without the modal.
  app.step();
  app.move(11, 11);
  app.step();
  // The log covers both frames since the removal, so the button must be entered exactly once, and
  // the modal that went away gets no Out.
  EXPECT_THAT(app.t.take_log(), ElementsAre("Over button"));
}

}  // namespace
