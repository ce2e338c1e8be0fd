// The window plugin on SDL's offscreen driver: the primary window's metrics
// as a resource, system events through to the input resources and messages,
// a close request ending `App::run`, and the wishes systems write (present
// mode, cursor icon, clipboard) reaching the window.
#include <engine/window/plugin.hpp>

#include <cstring>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <engine/input/input_state.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/window/clipboard.hpp>

namespace {

using namespace engine;
using engine::testing::TestApp;

// The minimum width of 32 lies below the opening width and does not change it. AutoNoVsync is the
// start value so that a later switch to AutoVsync can be observed.
WindowSettings settings() {
  WindowSettings s;
  s.title = "window plugin test";
  s.app_name = "velmoran-tests";
  s.width = 96;
  s.height = 64;
  s.min_width = 32;
  s.present_mode = PresentMode::AutoNoVsync;
  return s;
}

// Returns void because gtest's ASSERT macros need that. The event is taken by value so that
// temporaries can be passed although SDL wants a pointer.
void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event key(Uint32 type, SDL_Scancode scancode) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = scancode;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

TEST(WindowPlugin, PrimaryWindowShowsTheOpenedWindow) {
  TestApp t;
  t.app().add_plugins(WindowPlugin(settings()));
  // No step has run yet, so the plugin must fill the resource while it is being added.
  const auto& primary = t.world().res<PrimaryWindow>();
  EXPECT_EQ(primary.physical_width, 96u);
  EXPECT_EQ(primary.physical_height, 64u);
  EXPECT_EQ(primary.width, 96.0f);
  EXPECT_EQ(primary.scale_factor, 1.0);
  EXPECT_EQ(primary.present_mode, PresentMode::AutoNoVsync);
  EXPECT_TRUE(t.world().has_resource<InputState>()) << "the input plugin comes along";
}

TEST(WindowPlugin, SystemEventsBecomeInputForTheFrame) {
  TestApp t;
  t.app().add_plugins(WindowPlugin(settings()));
  struct Seen {
    std::vector<KeyCode> just_pressed;
    std::vector<std::string> typed;
  };
  t.world().init_resource<Seen>();
  // The reader stays in the mutable lambda between frames, so the second step does not collect the
  // same text again.
  t.app().add_systems(Update, [reader = MessageReader<TextInput>{}](World& w) mutable {
    auto& seen = w.res_mut<Seen>().edit();
    // The list grows over both steps. The second step brings a key release alone and must add
    // nothing to it.
    for (KeyCode k : w.res<InputState>().keys.get_just_pressed()) seen.just_pressed.push_back(k);
    for (const auto& text : reader.read(w.res<Messages<TextInput>>()))
      seen.typed.push_back(text.text);
  });

  push(key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER));
  push(key(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strcpy(text.text.text, "hé");
  push(text);
  t.step();
  // The keypad key is not released, so at the end NumpadEnter is still held while Enter is not.
  push(key(SDL_KEYUP, SDL_SCANCODE_RETURN));
  t.step();

  EXPECT_EQ(t.world().res<Seen>().just_pressed,
            (std::vector<KeyCode>{KeyCode::NumpadEnter, KeyCode::Enter}));
  EXPECT_EQ(t.world().res<Seen>().typed, std::vector<std::string>{"hé"});
  EXPECT_TRUE(t.world().res<InputState>().keys.pressed(KeyCode::NumpadEnter));
  EXPECT_FALSE(t.world().res<InputState>().keys.pressed(KeyCode::Enter));
}

TEST(WindowPlugin, ACloseRequestEndsTheRun) {
  TestApp t;
  t.app().add_plugins(WindowPlugin(settings()));
  struct Frames {
    int count = 0;
  };
  t.world().init_resource<Frames>();
  t.app().add_systems(Update, [](World& w) {
    // The quit is posted during Update of frame 3, after that frame has read its events. Frame 4
    // reads it and still runs Update, so the count ends at 4.
    if (++w.res_mut<Frames>().edit().count == 3) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  });
  EXPECT_EQ(t.app().run(), 0);
  EXPECT_EQ(t.world().res<Frames>().count, 4) << "the frame that read the request still runs whole";
}

TEST(WindowPlugin, WishesWrittenBySystemsReachTheWindow) {
  TestApp t;
  t.app().add_plugins(WindowPlugin(settings()));
  // One frame passes before the wishes are written, so they change a window already in use, not
  // the settings it was opened with.
  t.step();
  {
    // The braces end the life of this handle to the resource before the next step runs.
    auto primary = t.world().res_mut<PrimaryWindow>();
    primary.edit().present_mode = PresentMode::AutoVsync;
    primary.edit().cursor_icon = SystemCursor::RowResize;
  }
  t.world().res_mut<Clipboard>().edit().set_text("to the system");
  t.step();

  const Window& window = *t.world().res<NativeWindow>().window;
  EXPECT_EQ(window.present_mode(), PresentMode::AutoVsync);
  EXPECT_EQ(window.cursor_icon(), SystemCursor::RowResize);
  // SDL returns an allocated copy that the caller has to release with SDL_free.
  char* system_text = SDL_GetClipboardText();
  EXPECT_STREQ(system_text, "to the system");
  SDL_free(system_text);
  // This bypasses the engine, and no step follows before the read, so Clipboard must ask the
  // system instead of returning the text it was last given.
  SDL_SetClipboardText("from the system");
  EXPECT_EQ(t.world().res<Clipboard>().text(), "from the system");
  EXPECT_EQ(t.world().res<PrimaryWindow>().present_mode, PresentMode::AutoVsync)
      << "metrics refreshes keep the wishes";
}

}  // namespace
