// The input plugin in a headless app: events fed through the same entry the
// window uses are seen by systems for exactly the frame they arrived in, and
// the input messages reach every reader once.
#include <engine/window/plugin.hpp>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/input/input_state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/window/clipboard.hpp>

namespace {

using namespace engine;
using engine::testing::TestApp;

// One line is appended per system run, so the vector records the order of the runs as well as what
// they saw.
struct Seen {
  std::vector<std::string> frames;
};

// What the input looks like to a system, as one line per run.
std::string describe(const InputState& in) {
  std::string out;
  // The expected strings list KeyS before KeyA, the order in which the test sends the presses, so
  // the order of these lists matters.
  for (KeyCode k : in.keys.get_just_pressed()) out += fmt::format("+{} ", k);
  for (KeyCode k : in.keys.get_just_released()) out += fmt::format("-{} ", k);
  for (KeyCode k : in.keys.get_pressed()) out += fmt::format("held {} ", k);
  // The position is optional; the line has no "at" part until the cursor has been reported
  // somewhere.
  if (in.cursor.position)
    out += fmt::format("at {},{} ", in.cursor.position->x, in.cursor.position->y);
  return out;
}

// Three steps follow an input through its life: the presses show as new and held, then the release
// of KeyS shows once, then the lasting state alone remains, with KeyA held and the cursor at 3,4.
TEST(InputPlugin, InjectedInputLastsForTheFrameItArrivedIn) {
  TestApp t;
  t.app().add_plugin<InputPlugin>();
  t.world().init_resource<Seen>();
  // A reader early in the frame and one at its end see the same input.
  for (auto schedule : {PreUpdate, Last}) {
    // The schedule is captured by value because the system runs long after the loop variable is
    // gone; it picks the label of the line.
    t.app().add_systems(schedule, [schedule](World& w) {
      w.res_mut<Seen>().edit().frames.push_back(fmt::format(
          "{}: {}", schedule == PreUpdate ? "pre" : "last", describe(w.res<InputState>())));
    });
  }

  send_input_event(t.world(), KeyboardInput{KeyCode::KeyS, ButtonState::Pressed, false});
  send_input_event(t.world(), KeyboardInput{KeyCode::KeyA, ButtonState::Pressed, false});
  send_input_event(t.world(), CursorMoved{{3, 4}});
  t.step();
  send_input_event(t.world(), KeyboardInput{KeyCode::KeyS, ButtonState::Released, false});
  send_input_event(t.world(), WindowResized{10, 10});  // not input: ignored
  t.step();
  // Nothing was sent before this step, so the "-KeyS" of the previous frame must have been
  // cleared.
  t.step();

  EXPECT_EQ(t.world().res<Seen>().frames, (std::vector<std::string>{
                                              "pre: +KeyS +KeyA held KeyS held KeyA at 3,4 ",
                                              "last: +KeyS +KeyA held KeyS held KeyA at 3,4 ",
                                              "pre: -KeyS held KeyA at 3,4 ",
                                              "last: -KeyS held KeyA at 3,4 ",
                                              "pre: held KeyA at 3,4 ",
                                              "last: held KeyA at 3,4 ",
                                          }));
}

TEST(InputPlugin, InputMessagesReachEachReaderOnce) {
  TestApp t;
  t.app().add_plugin<InputPlugin>();
  t.world().init_resource<Seen>();
  // The readers are captures of a mutable lambda, so their reading positions carry over from one
  // run to the next. The empty line expected from the second step depends on that.
  auto reader = [keys = MessageReader<KeyboardInput>{}, text = MessageReader<TextInput>{},
                 wheel = MessageReader<MouseWheel>{},
                 moves = MessageReader<CursorMoved>{}](World& w) mutable {
    std::string line;
    for (const auto& k : keys.read(w.res<Messages<KeyboardInput>>()))
      line += fmt::format("key {}{} ", k.key, k.repeat ? " again" : "");
    for (const auto& s : text.read(w.res<Messages<TextInput>>()))
      line += fmt::format("text {} ", s.text);
    for (const auto& m : wheel.read(w.res<Messages<MouseWheel>>()))
      line += fmt::format("wheel {} ", m.y);
    for (const auto& c : moves.read(w.res<Messages<CursorMoved>>()))
      line += fmt::format("move {} ", c.position.x);
    // The line is pushed even when nothing was read, so a second delivery would show up as text in
    // the second entry.
    w.res_mut<Seen>().edit().frames.push_back(line);
  };
  t.app().add_systems(Update, std::move(reader));

  send_input_event(t.world(), KeyboardInput{KeyCode::KeyQ, ButtonState::Pressed, false});
  // A repeat is delivered as a message of its own, marked "again" in the line.
  send_input_event(t.world(), KeyboardInput{KeyCode::KeyQ, ButtonState::Pressed, true});
  send_input_event(t.world(), TextInput{"qq"});
  send_input_event(t.world(), MouseWheel{MouseScrollUnit::Line, 0, -2});
  send_input_event(t.world(), CursorMoved{{7, 1}});
  // No reader collects mouse buttons here; the press is checked through InputState instead, where
  // it must still be held after two steps.
  send_input_event(t.world(), MouseButtonInput{MouseButton::Left, ButtonState::Pressed});
  t.step();
  t.step();

  EXPECT_EQ(t.world().res<Seen>().frames,
            (std::vector<std::string>{"key KeyQ key KeyQ again text qq wheel -2 move 7 ", ""}));
  EXPECT_TRUE(t.world().res<InputState>().mouse_buttons.pressed(MouseButton::Left));
}

TEST(InputPlugin, ClipboardWithoutWindowKeepsTextInMemory) {
  TestApp t;
  t.app().add_plugin<InputPlugin>();
  EXPECT_EQ(t.world().res<Clipboard>().text(), "");
  EXPECT_TRUE(t.world().res_mut<Clipboard>().edit().set_text("copied ✓"));
  // A whole frame runs between writing and reading, so the text must survive the plugin's own
  // systems.
  t.step();
  EXPECT_EQ(t.world().res<Clipboard>().text(), "copied ✓");
}

}  // namespace
