// The masked password field: bullets on either side of the input's caret,
// counted in characters, the overlay's own blinking caret, and an input that
// never shows or hands out its text.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/time/time.hpp>
#include <engine/ui/text_edit.hpp>

#include "login_app.hpp"

namespace {

using namespace login_tests;
using engine::ui::TextInputCursor;
using engine::ui::TextInputValue;
using game_ui::login::form::PasswordBulletsPost;
using game_ui::login::form::PasswordBulletsPre;
using game_ui::login::form::PasswordCaret;
using game_ui::login::form::PasswordField;

// The number of bullets on each side of the caret, in characters. The defaulted comparison lets a
// test check both sides at once.
struct Bullets {
  std::size_t before;
  std::size_t after;
  friend bool operator==(const Bullets&, const Bullets&) = default;
};

// Counts the bullets of each text; anything but bullets fails the test.
std::size_t bullets_in(LoginApp& app, Entity text) {
  const std::string& s = app.world().get<engine::ui::UiText>(text)->text;
  // Builds a string of as many bullets as there are code points and compares the two. They are
  // equal only if each character is a bullet, so a leaked letter fails even when the count is
  // right.
  const std::size_t n = engine::ui::code_point_count(s);
  EXPECT_EQ(s, engine::ui::bullets(n));
  return n;
}
// Needs exactly one text on each side: one() gives a null entity for none or several, and the text
// lookup has nothing to read then.
Bullets bullets(LoginApp& app) {
  return {bullets_in(app, app.one<PasswordBulletsPre>()),
          bullets_in(app, app.one<PasswordBulletsPost>())};
}

// Writes the text and the caret straight into the components, past the keyboard, so a test can set
// carets that typing could not produce. The caret is a byte offset. The step lets the overlay
// follow before anything is read.
void set_password(LoginApp& app, std::string text, std::size_t caret, Entity input) {
  app.world().get_mut<TextInputValue>(input).edit().text = std::move(text);
  app.world().get_mut<TextInputCursor>(input).edit() = TextInputCursor{caret, std::nullopt};
  app.t.step();
}
// Looks the input up by its marker, so it works only while there is a single password input.
void set_password(LoginApp& app, std::string text, std::size_t caret) {
  set_password(app, std::move(text), caret, app.password_input());
}

bool caret_shown(LoginApp& app) {
  return app.world().get<engine::ui::Node>(app.one<PasswordCaret>())->visibility !=
         engine::Visibility::Hidden;
}

// Runs one frame that ends `seconds` after the app's start.
void step_to(LoginApp& app, double seconds) {
  // The remaining time becomes the length of one frame: with 0.5 s elapsed and 3.25 asked for, the
  // frame lasts 2.75 s. Time cannot run backwards, so the target must lie ahead of the frames
  // already run.
  const auto now = app.world().res<engine::Time>().elapsed();
  const auto target =
      std::chrono::duration_cast<engine::Nanos>(std::chrono::duration<double>(seconds));
  ASSERT_GT(target, now);
  app.t.set_frame_length(target - now);
  app.t.step();
}

// The caret is given in bytes and the bullets are counted in characters. Offset 2 in the five-byte
// text falls between its two characters and gives 1 and 1. An offset past the end or inside a
// character counts as the end: offset 1 gives 2 and 0, not 1 and 1.
TEST(PasswordField, BulletsStandOnEitherSideOfTheCaret) {
  const std::string two_chars = "\u00e9\u20ac";  // 2 + 3 bytes
  const struct {
    const char* name;
    std::string text;
    std::size_t caret;
    Bullets want;
  } cases[] = {
      {"empty", "", 0, {0, 0}},
      {"caret at the end", "abc", 3, {3, 0}},
      {"caret at the start", "abc", 0, {0, 3}},
      {"caret before the last letter", "abc", 2, {2, 1}},
      {"characters count, not bytes", two_chars, 5, {2, 0}},
      {"after the first of two multi-byte characters", two_chars, 2, {1, 1}},
      {"caret past the end", "abc", 99, {3, 0}},
      {"caret inside a character", two_chars, 3, {2, 0}},
      {"caret inside the first character", two_chars, 1, {2, 0}},
  };
  // One app serves all the cases, since each one overwrites both the text and the caret.
  LoginApp app;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_password(app, c.text, c.caret);
    EXPECT_EQ(bullets(app), c.want);
  }
}

// The same bullets, this time through real keys. The text has six characters in seven bytes. Two
// steps left put the caret before "et", giving 4 and 2, and Backspace then removes the "r" and
// leaves 3 and 2.
TEST(PasswordField, TypingAndMovingTheCaretMoveTheBullets) {
  LoginApp app;
  app.focus_on(app.password_input());
  app.type("s\u00e9cret");
  EXPECT_EQ(bullets(app), (Bullets{6, 0}));
  app.key(KeyCode::ArrowLeft);
  app.key(KeyCode::ArrowLeft);
  EXPECT_EQ(bullets(app), (Bullets{4, 2}));
  app.key(KeyCode::Backspace);
  EXPECT_EQ(bullets(app), (Bullets{3, 2}));
  EXPECT_EQ(app.text_of(app.password_input()), "s\u00e9cet");
}

TEST(PasswordField, ALongPasswordScrollsItsBulletsAndCaretInsideTheFrame) {
  LoginApp app;
  const Entity input = app.password_input();
  // The input's parent is the visible frame. Its rectangle is taken while the field is empty, to
  // be compared later.
  const engine::ui::Rect frame = app.computed(app.world().parent(input)).rect();
  app.focus_on(input);
  // Three times 28 characters make 84 bullets, typed over three frames.
  for (int i = 0; i < 3; ++i) app.type("correct horse battery staple");
  app.t.step();
  const auto caret = app.computed(app.one<PasswordCaret>()).rect();
  EXPECT_GE(caret.min.x, frame.min.x);
  EXPECT_LE(caret.max.x, frame.max.x);
  // The frame must keep its size and place: a long password scrolls inside it and does not stretch
  // it.
  EXPECT_EQ(app.computed(app.world().parent(input)).rect(), frame);
  // Home shows the first bullets again, the caret at the frame's left.
  app.key(KeyCode::Home);
  app.t.step();
  const auto home = app.computed(app.one<PasswordCaret>()).rect();
  EXPECT_GE(home.min.x, frame.min.x);
  // Allows a few units of padding, but the caret has to be back at the left edge.
  EXPECT_LT(home.min.x, frame.min.x + 10);
}

TEST(PasswordField, TheInputNeverShowsOrCopiesItsText) {
  LoginApp app;
  const auto& input = *app.world().get<engine::ui::TextInput>(app.password_input());
  // Zero alpha hides the real text, caret and selection, so that only the overlay's bullets and
  // caret can be seen.
  for (const auto& color : {input.color, input.caret_color, input.selection_color})
    EXPECT_EQ(color.a, 0);
  EXPECT_TRUE(input.masked);

  // A known content in the clipboard makes even a copy of an empty or partial text show up as a
  // change.
  app.world().res_mut<engine::Clipboard>().edit().set_text("before");
  app.focus_on(app.password_input());
  app.type("hunter2");
  // Selects the text first; without a selection the copy and the cut would have nothing to act on
  // and the test would prove little.
  app.keys({KeyCode::ControlLeft, KeyCode::KeyA});
  app.keys({KeyCode::ControlLeft, KeyCode::KeyC});
  app.keys({KeyCode::ControlLeft, KeyCode::KeyX});
  EXPECT_EQ(app.world().res<engine::Clipboard>().text(), "before");
  // A cut that is refused must not delete either, so the whole text is still there.
  EXPECT_EQ(app.text_of(app.password_input()), "hunter2");
}

// The caret shows in the first half of each second of app time and is hidden from the half on:
// 3.499 shows it, 3.5 hides it, 4.0 shows it again. Without the password's focus it stays hidden
// even at 3.25.
TEST(PasswordField, TheCaretBlinksOnlyWhileThePasswordHasTheFocus) {
  enum class Focus { Password, Email, Nothing };
  const struct {
    const char* name;
    Focus focus;
    double at;
    bool shown;
  } cases[] = {
      {"start of a second", Focus::Password, 3.0, true},
      {"first half", Focus::Password, 3.25, true},
      {"just before the half", Focus::Password, 3.499, true},
      {"the half", Focus::Password, 3.5, false},
      {"second half", Focus::Password, 3.75, false},
      {"next second", Focus::Password, 4.0, true},
      {"focus on the e-mail input", Focus::Email, 3.25, false},
      {"no focus", Focus::Nothing, 3.25, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginApp app;
    EXPECT_FALSE(caret_shown(app)) << "hidden at first";
    // The form opens with the focus on the e-mail input, so each case sets its focus explicitly,
    // including having none.
    switch (c.focus) {
      case Focus::Password: app.focus_on(app.password_input()); break;
      case Focus::Email: app.focus_on(app.email_input()); break;
      case Focus::Nothing: app.world().res_mut<engine::ui::InputFocus>().edit().clear(); break;
    }
    // Comes before the timed step because it runs a frame of its own; the caret must be read in
    // the frame that ends at the given time.
    set_password(app, "ab", 2);
    step_to(app, c.at);
    EXPECT_EQ(caret_shown(app), c.shown);
    EXPECT_EQ(bullets(app), (Bullets{2, 0})) << "the bullets follow the text whatever the focus";
  }
}

// The overlay works on one input, one caret and one text per side. With any of the three doubled
// here it must leave its texts alone and not pick one of the two.
TEST(PasswordField, ADoubledPartLeavesTheOverlayAsItWas) {
  const struct {
    const char* name;
    void (*add)(World&);
  } cases[] = {
      {"two password inputs",
       [](World& w) {
         w.spawn(PasswordField{}, TextInputValue{}, TextInputCursor{}, engine::ui::TextInput{});
       }},
      {"two carets", [](World& w) { w.spawn(engine::ui::Node{}, PasswordCaret{}); }},
      {"two texts before the caret",
       [](World& w) { w.spawn(engine::ui::Node{}, engine::ui::UiText{}, PasswordBulletsPre{}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginApp app;
    // Looked up before the duplicate is added; after a second password input exists, the lookup by
    // marker would give a null entity.
    const Entity input = app.password_input();
    set_password(app, "ab", 2);
    c.add(app.world());
    const Entity pre = app.all<PasswordBulletsPre>().front();
    const std::string before = app.world().get<engine::ui::UiText>(pre)->text;
    // With single parts this would leave one bullet before the caret and three after. The
    // unchanged text shows that the update was skipped.
    set_password(app, "abcd", 1, input);
    EXPECT_EQ(app.world().get<engine::ui::UiText>(pre)->text, before);
  }
}

}  // namespace
