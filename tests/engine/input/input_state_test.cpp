/*
 * Feeds window and input events into an InputState through apply() and checks what it keeps.
 * Events have two effects: they update lasting state, such as held buttons and the cursor
 * position, and some are also stored as messages for the current frame. end_frame() drops the
 * messages and the "just" flags and keeps what is held.
 */
#include <engine/input/input_state.hpp>

#include <gtest/gtest.h>

namespace {

using namespace engine;

TEST(InputState, KeysFollowEventsAndRepeatsStayMessagesOnly) {
  InputState in;
  in.apply(KeyboardInput{KeyCode::ShiftLeft, ButtonState::Pressed, false});
  in.apply(KeyboardInput{KeyCode::KeyW, ButtonState::Pressed, false});
  // Ends the frame in which W went down, so that a just_pressed below could come only from the
  // repeat.
  in.end_frame();
  in.apply(KeyboardInput{KeyCode::KeyW, ButtonState::Pressed, true});

  EXPECT_TRUE(in.keys.pressed(KeyCode::KeyW));
  EXPECT_FALSE(in.keys.just_pressed(KeyCode::KeyW)) << "a repeat is not a new press";
  // The two presses of the earlier frame are gone; only the repeat is left.
  ASSERT_EQ(in.keyboard.size(), 1u);
  EXPECT_TRUE(in.keyboard[0].repeat);

  in.apply(KeyboardInput{KeyCode::KeyW, ButtonState::Released, false});
  EXPECT_TRUE(in.keys.just_released(KeyCode::KeyW));
  EXPECT_TRUE(in.keys.pressed(KeyCode::ShiftLeft));
}

TEST(InputState, CursorIsForgottenWhenItLeaves) {
  InputState in;
  in.apply(CursorMoved{{10.5f, 20.0f}});
  ASSERT_TRUE(in.cursor.position.has_value());
  EXPECT_EQ(*in.cursor.position, (WindowPoint{10.5f, 20.0f}));
  // Leaving clears the position, so users must expect none instead of reading an outdated point.
  in.apply(CursorLeft{});
  EXPECT_FALSE(in.cursor.position.has_value());
  in.apply(CursorEntered{});
  EXPECT_FALSE(in.cursor.position.has_value()) << "entering alone gives no position";
}

TEST(InputState, MessagesLastOneFrame) {
  InputState in;
  in.apply(TextInput{"é"});
  in.apply(MouseWheel{MouseScrollUnit::Pixel, 0, -12});
  in.apply(MouseButtonInput{MouseButton::Right, ButtonState::Pressed});
  in.apply(WindowFocused{false});  // window events leave input alone

  ASSERT_EQ(in.text.size(), 1u);
  EXPECT_EQ(in.text[0].text, "é");
  ASSERT_EQ(in.wheel.size(), 1u);
  EXPECT_EQ(in.wheel[0].unit, MouseScrollUnit::Pixel);
  EXPECT_TRUE(in.mouse_buttons.just_pressed(MouseButton::Right));

  in.end_frame();
  EXPECT_TRUE(in.text.empty());
  EXPECT_TRUE(in.wheel.empty());
  EXPECT_TRUE(in.keyboard.empty());
  EXPECT_FALSE(in.mouse_buttons.just_pressed(MouseButton::Right));
  // The button is still held, as no release has arrived; only the "just" part ended with the
  // frame.
  EXPECT_TRUE(in.mouse_buttons.pressed(MouseButton::Right));
}

TEST(InputState, MouseButtonsKeepTheModifiersOfTheirPressAndRelease) {
  InputState in;
  in.apply(KeyboardInput{KeyCode::ControlRight, ButtonState::Pressed, false});
  // Control is held at this moment, and that is stored with the press; letting go of it afterwards
  // does not alter the record.
  in.apply(MouseButtonInput{MouseButton::Left, ButtonState::Pressed});
  in.apply(KeyboardInput{KeyCode::ControlRight, ButtonState::Released, false});
  in.apply(KeyboardInput{KeyCode::ShiftLeft, ButtonState::Pressed, false});
  in.apply(KeyboardInput{KeyCode::AltLeft, ButtonState::Pressed, false});
  in.apply(MouseButtonInput{MouseButton::Left, ButtonState::Released});
  // Shift goes up after the button did, so the modifiers stored for the release still include it,
  // while the current ones no longer do.
  in.apply(KeyboardInput{KeyCode::ShiftLeft, ButtonState::Released, false});
  // The release of a button that was not held leaves its modifiers as they were.
  in.apply(MouseButtonInput{MouseButton::Right, ButtonState::Released});

  // The fields run shift, control, alt: control alone at the press, shift and alt at the release,
  // and alt alone at the end.
  EXPECT_EQ(in.modifiers_at_press(MouseButton::Left), (Modifiers{false, true, false}));
  EXPECT_EQ(in.modifiers_at_release(MouseButton::Left), (Modifiers{true, false, true}));
  EXPECT_EQ(in.modifiers_at_release(MouseButton::Right), Modifiers{});
  EXPECT_EQ(in.modifiers(), (Modifiers{false, false, true}));
}

}  // namespace
