// The window on SDL's offscreen driver: metrics, SDL events translated into
// engine input events, close requests, present modes, clipboard and cursors.
#include <engine/input/input_state.hpp>
#include <engine/window/window.hpp>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <optional>

namespace {

using namespace engine;

// The numbers are physical pixels when a scale override is set: 128 by 96 at scale 2 opens a
// window of 64 by 48 logical units.
WindowSettings small(std::uint32_t w = 64, std::uint32_t h = 48) {
  WindowSettings s;
  s.title = "window test";
  s.width = w;
  s.height = h;
  return s;
}

// Owns the window of one test. A test calls open() first; window_ is empty until then, and
// through_window() dereferences it.
class WindowTest : public ::testing::Test {
 protected:
  void open(const WindowSettings& settings) {
    auto w = Window::create(settings);
    ASSERT_TRUE(w.has_value()) << w.error().message;
    window_.emplace(std::move(*w));
    ASSERT_EQ(window_->video_driver(), "offscreen");
    window_->poll_events();  // what the system posts on opening
  }

  // Posts `e` and returns what the window makes of it.
  std::vector<InputEvent> through_window(SDL_Event e) {
    // SDL copies the event into its queue, so the address of the parameter is enough. The result
    // is 1 when the event was queued, 0 when a filter dropped it and negative on an error.
    EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    return window_->poll_events();
  }

  // Optional because a Window comes out of Window::create, which may fail, and because a test can
  // close it early with reset().
  std::optional<Window> window_;
};

// The state field is derived from the type, so the two agree: SDL_KEYDOWN gives SDL_PRESSED, any
// other type SDL_RELEASED.
SDL_Event key(Uint32 type, SDL_Scancode sc, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat ? 1 : 0;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// SDL gives window events one common type; which of them it is goes into the nested event field.
SDL_Event window_event(Uint8 which) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  return e;
}

TEST_F(WindowTest, SizesFollowTheScaleFactor) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::optional<double> scale;
    float logical_w, logical_h;
  };
  const Case cases[] = {
      {"no override", 64, 48, std::nullopt, 64, 48},
      {"override 2", 128, 96, 2.0, 64, 48},
  };
  for (const Case& c : cases) {
    WindowSettings s = small(c.width, c.height);
    s.scale_factor_override = c.scale;
    open(s);
    EXPECT_EQ(window_->physical_width(), c.width) << c.name;
    EXPECT_EQ(window_->physical_height(), c.height) << c.name;
    EXPECT_FLOAT_EQ(window_->logical_width(), c.logical_w) << c.name;
    EXPECT_FLOAT_EQ(window_->logical_height(), c.logical_h) << c.name;
    EXPECT_DOUBLE_EQ(window_->scale_factor(), c.scale.value_or(1.0)) << c.name;
    // Closes this window before open() creates the next one. Without it, emplace would destroy the
    // old window after the new one already exists.
    window_.reset();
  }
}

TEST_F(WindowTest, CursorPositionsAreLogical) {
  WindowSettings s = small(128, 96);
  s.scale_factor_override = 2.0;
  open(s);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // SDL's numbers are divided by the scale factor: (100, 50) at scale 2 must arrive as (50, 25).
  e.motion.x = 100;
  e.motion.y = 50;
  const auto events = through_window(e);
  ASSERT_EQ(events.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<CursorMoved>(events[0]));
  EXPECT_EQ(std::get<CursorMoved>(events[0]).position, (WindowPoint{50, 25}));
}

TEST_F(WindowTest, KeysArePhysicalWithRepeatAndUnknownKeysAreDropped) {
  open(small());
  // The temporary array provides an address for the event and lives until the end of the full
  // expression, which is long enough because SDL copies it.
  ASSERT_EQ(SDL_PushEvent(std::array{key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER)}.data()), 1);
  SDL_Event events[] = {
      key(SDL_KEYDOWN, SDL_SCANCODE_RETURN),
      key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, true),
      key(SDL_KEYDOWN, SDL_SCANCODE_F13),
      key(SDL_KEYUP, SDL_SCANCODE_RETURN),
  };
  for (SDL_Event& e : events) ASSERT_EQ(SDL_PushEvent(&e), 1);
  const auto got = window_->poll_events();

  // Five events went in and F13 has no KeyCode, so four come out. This is an ASSERT because the
  // loop below indexes the four entries of want by the size of got.
  ASSERT_EQ(got.size(), 4u);
  const KeyboardInput want[] = {
      {KeyCode::NumpadEnter, ButtonState::Pressed, false},
      {KeyCode::Enter, ButtonState::Pressed, false},
      {KeyCode::Enter, ButtonState::Pressed, true},
      {KeyCode::Enter, ButtonState::Released, false},
  };
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(std::holds_alternative<KeyboardInput>(got[i])) << i;
    const auto& k = std::get<KeyboardInput>(got[i]);
    EXPECT_EQ(k.key, want[i].key) << i;
    EXPECT_EQ(k.state, want[i].state) << i;
    EXPECT_EQ(k.repeat, want[i].repeat) << i;
  }

  // Fed to the input state, the repeat is not a second press.
  InputState in;
  for (const auto& e : got) in.apply(e);
  // NumpadEnter and Enter count once each, although three presses were applied.
  EXPECT_EQ(in.keys.get_just_pressed().size(), 2u);
  EXPECT_TRUE(in.keys.just_released(KeyCode::Enter));
  EXPECT_TRUE(in.keys.pressed(KeyCode::NumpadEnter));
}

TEST_F(WindowTest, PointerTextAndWindowEventsAreTranslated) {
  open(small());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The escaped bytes are the UTF-8 form of é. With the terminator the string takes 4 bytes of the
  // event's fixed text array.
  std::strcpy(text.text.text, "h\xc3\xa9");
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_X1;
  SDL_Event odd_button{};
  odd_button.type = SDL_MOUSEBUTTONUP;
  // Button 9 has no counterpart among the engine's buttons, so this event must vanish: seven are
  // posted below and six come back.
  odd_button.button.button = 9;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseX = 0.5f;
  wheel.wheel.preciseY = 2.0f;
  // Flipped means that SDL reports the movement with reversed sign, so 0.5 and 2.0 must come out
  // as -0.5 and -2.0.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;

  for (SDL_Event e :
       {text, button, odd_button, wheel, window_event(SDL_WINDOWEVENT_LEAVE),
        window_event(SDL_WINDOWEVENT_ENTER), window_event(SDL_WINDOWEVENT_FOCUS_LOST)}) {
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  const auto got = window_->poll_events();
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(std::get<TextInput>(got[0]).text, "h\xc3\xa9");
  EXPECT_EQ(std::get<MouseButtonInput>(got[1]).button, MouseButton::Back);
  EXPECT_EQ(std::get<MouseButtonInput>(got[1]).state, ButtonState::Pressed);
  const auto& w = std::get<MouseWheel>(got[2]);
  EXPECT_EQ(w.unit, MouseScrollUnit::Line);
  EXPECT_FLOAT_EQ(w.x, -0.5f) << "a flipped wheel is turned back";
  EXPECT_FLOAT_EQ(w.y, -2.0f);
  EXPECT_TRUE(std::holds_alternative<CursorLeft>(got[3]));
  EXPECT_TRUE(std::holds_alternative<CursorEntered>(got[4]));
  EXPECT_FALSE(std::get<WindowFocused>(got[5]).focused);
  // The focus loss is reported as an event and also changes what the window itself answers.
  EXPECT_FALSE(window_->focused());
}

TEST_F(WindowTest, ResizeIsReportedInLogicalPixels) {
  WindowSettings s = small(128, 96);
  s.scale_factor_override = 2.0;
  open(s);
  // The engine window's GL context is current after open(), so this call finds the SDL window
  // behind it. The size is physical: 200 by 100 at scale 2 is reported as 100 by 50.
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 200, 100);
  const auto got = window_->poll_events();
  std::optional<WindowResized> resized;
  // Other events may come along with the resize, so the list is searched, and the last
  // WindowResized counts.
  for (const auto& e : got) {
    if (auto* r = std::get_if<WindowResized>(&e)) resized = *r;
  }
  ASSERT_TRUE(resized.has_value());
  EXPECT_FLOAT_EQ(resized->width, 100);
  EXPECT_FLOAT_EQ(resized->height, 50);
  EXPECT_EQ(window_->physical_width(), 200u);
}

TEST_F(WindowTest, MinimumSizeIsLogical) {
  WindowSettings s = small(400, 300);
  s.scale_factor_override = 2.0;
  // At scale 2 the minimum of 100 by 80 logical units is 200 by 160 physical pixels, so the
  // request for 10 by 10 below must stop there.
  s.min_width = 100;
  s.min_height = 80;
  open(s);
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 10, 10);
  window_->poll_events();
  EXPECT_FLOAT_EQ(window_->logical_width(), 100);
  EXPECT_FLOAT_EQ(window_->logical_height(), 80);
  EXPECT_EQ(window_->physical_width(), 200u);
}

TEST_F(WindowTest, CloseIsRequestedOnceAndStays) {
  open(small());
  EXPECT_FALSE(window_->close_requested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Closing the last window makes SDL post SDL_QUIT as well, so one click can bring both events.
  // Together they must yield a single WindowCloseRequested.
  for (SDL_Event e : {window_event(SDL_WINDOWEVENT_CLOSE), quit}) ASSERT_EQ(SDL_PushEvent(&e), 1);
  const auto got = window_->poll_events();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<WindowCloseRequested>(got[0]));
  EXPECT_TRUE(window_->close_requested());
  // A later poll does not report the request again, but the flag stays set for code that looks at
  // it afterwards.
  EXPECT_TRUE(window_->poll_events().empty());
  EXPECT_TRUE(window_->close_requested());
}

TEST_F(WindowTest, PresentModeChangesTheSwapInterval) {
  open(small());
  window_->set_present_mode(PresentMode::AutoNoVsync);
  EXPECT_EQ(window_->present_mode(), PresentMode::AutoNoVsync);
  EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
  window_->set_present_mode(PresentMode::AutoVsync);
  EXPECT_EQ(window_->present_mode(), PresentMode::AutoVsync);
  // Compared with 0 rather than 1 because SDL uses -1 for adaptive vsync, which counts as
  // synchronised too.
  EXPECT_NE(SDL_GL_GetSwapInterval(), 0);
}

TEST_F(WindowTest, ClipboardAndCursorIcons) {
  open(small());
  // The three escaped bytes are one character in UTF-8, so the round trip has to keep multi-byte
  // text whole.
  EXPECT_TRUE(window_->set_clipboard_text("copied \xe2\x80\xa2 text"));
  EXPECT_EQ(window_->clipboard_text(), "copied \xe2\x80\xa2 text");

  // The offscreen driver has no cursors; the wish is still kept.
  for (SystemCursor icon : {SystemCursor::Crosshair, SystemCursor::RowResize, SystemCursor::Pointer,
                            SystemCursor::Default}) {
    window_->set_cursor_icon(icon);
    EXPECT_EQ(window_->cursor_icon(), icon);
  }
}

}  // namespace
