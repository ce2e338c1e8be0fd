// The text field in an app: focus by press, keyboard editing of the focused
// field only, submit messages, queued actions, contents-changed detection,
// the masked field and the clipboard.
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/ecs/message.hpp>
#include <engine/testing/input.hpp>
#include <engine/ui/draw_list.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/text_input.hpp>
#include <engine/window/clipboard.hpp>

#include "engine/ui/ui_app_fixture.hpp"

namespace {

using namespace ui_fixture;
using engine::KeyCode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Drives text fields through whole app frames: input is fed to the app, a frame runs, and the test
// reads the field's text, the focus, the submit messages or the draw list. Most tests share this
// form of three fields stacked in a column, each 20 px high, so clicks at y = 10, 30 and 50 hit
// the first, the second and the disabled one. Its constructor runs a frame so that the fields are
// laid out before the first click. A click runs its own frame; typed text and keys wait for the
// next step.
struct Form {
  UiApp app;
  Entity first, second, disabled;

  Form() {
    const Entity root = app.node({}, S().size(400, 300).column());
    first = app.node(root, S().size(200, 20), TextInput{});
    second = app.node(root, S().size(200, 20), TextInput{.clear_on_submit = true});
    disabled = app.node(root, S().size(200, 20), TextInput{.enabled = false});
    app.step();
  }
  std::string text(Entity e) { return app.world().get<TextInputValue>(e)->text; }
  Entity focus() { return app.world().res<InputFocus>().get(); }
  /// Moves to (`x`, `y`) and clicks there, all in one frame.
  void click_at_once(float x, float y) {
    app.move(x, y);
    // Runs the frame itself, so callers need no step afterwards. Tests that record something per
    // frame must count it.
    engine::testing::click_here(app.t);
  }
  std::vector<std::pair<Entity, std::string>> submits() {
    std::vector<std::pair<Entity, std::string>> out;
    for (const auto& m : app.t.read<TextInputSubmit>()) out.emplace_back(m.entity, m.text);
    return out;
  }
};

TEST(TextInputWidget, PressFocusesEnabledFieldsOnly) {
  Form f;
  f.click_at_once(10, 30);
  EXPECT_EQ(f.focus(), f.second);
  f.click_at_once(10, 50);  // disabled: the focus stays where it was
  EXPECT_EQ(f.focus(), f.second);
  f.click_at_once(10, 10);
  EXPECT_EQ(f.focus(), f.first);
  // The focused field goes away, and one frame later the focus must be empty rather than name a
  // dead entity.
  f.app.world().despawn(f.first);
  f.app.step();
  EXPECT_FALSE(f.app.world().res<InputFocus>().has());
}

TEST(TextInputWidget, KeysEditOnlyTheFocusedFieldAndTabIsLeftAlone) {
  Form f;
  std::vector<bool> tab_seen;
  // Added after the form's first frame, so it records one entry for each frame from here on: the
  // step without focus, the click, the typing and the keys. Tab is pressed in the fourth and must
  // still be visible to an Update system although a field has the focus.
  f.app.t.app().add_systems(engine::Update, [&tab_seen](World& w) {
    tab_seen.push_back(w.res<engine::InputState>().keys.just_pressed(KeyCode::Tab));
  });
  // Text typed without a focus is dropped, not kept for the field that is focused next; otherwise
  // it would turn up in the first field below.
  f.app.type("ignored: nothing has the focus");
  f.app.step();
  f.click_at_once(10, 10);
  f.app.type("h\u00e9llo");
  f.app.step();
  f.app.key(KeyCode::Backspace);
  f.app.key(KeyCode::Backspace, true);  // the system's key repeat counts
  f.app.key(KeyCode::Tab);
  f.app.step();
  EXPECT_EQ(f.text(f.first), "h\u00e9l");
  EXPECT_EQ(f.text(f.second), "");
  EXPECT_THAT(tab_seen, ElementsAre(false, false, false, true));

  // Disabling the field that has the focus must stop its editing too, so the "x" goes nowhere.
  f.app.world().get_mut<TextInput>(f.first).edit().enabled = false;
  f.app.type("x");
  f.app.step();
  EXPECT_EQ(f.text(f.first), "h\u00e9l");
}

TEST(TextInputWidget, EnterSubmitsAndKeepsOrClearsTheText) {
  Form f;
  std::vector<std::pair<Entity, std::string>> sent;
  // Collects the messages right after each frame, so that `sent` holds them in the order they were
  // sent.
  const auto step = [&] {
    f.app.step();
    for (auto& m : f.submits()) sent.push_back(m);
  };
  f.click_at_once(10, 10);
  f.app.type("one");
  // Text and Enter arrive in the same frame, so the message holds "one" only if the typing is
  // applied before the submit.
  f.app.key(KeyCode::Enter);
  step();
  f.click_at_once(10, 30);
  f.app.type("two");
  f.app.key(KeyCode::Enter);
  step();
  f.app.key(KeyCode::NumpadEnter);  // only the main Enter key submits
  step();
  // The second message holds "two" although its field ends up empty: the text is taken before
  // clear_on_submit wipes it.
  EXPECT_THAT(sent, ElementsAre(std::pair{f.first, std::string("one")},
                                std::pair{f.second, std::string("two")}));
  EXPECT_EQ(f.text(f.first), "one");
  EXPECT_EQ(f.text(f.second), "");
}

TEST(TextInputWidget, QueuedActionsApplyBeforeTheSameFramesLayout) {
  UiApp app;
  const Entity field = app.node({}, S().abs(0, 0), TextInput{}, TextInputValue{"abcd"});
  app.step();
  // What the frame draws of the field's text: glyphs, or none once empty.
  const auto drawn_glyphs = [&] {
    std::size_t glyphs = 0;
    for (const UiDrawItem& item : app.world().res<UiDrawList>().items)
      if (const auto* run = std::get_if<UiGlyphRun>(&item.primitive); run && item.entity == field)
        glyphs += run->layout->glyphs.size();
    return glyphs;
  };
  EXPECT_EQ(drawn_glyphs(), 4u);
  bool queue_now = true;
  app.t.app().add_systems(engine::Update, [&queue_now, field](World& w) {
    // The system runs in every frame; the exchange lets only its first run queue the actions.
    if (!std::exchange(queue_now, false)) return;
    auto actions = w.get_mut<TextInputActions>(field);
    actions.edit().push(TextInputAction::of(TextInputAction::Kind::SelectAll));
    actions.edit().push(TextInputAction::of(TextInputAction::Kind::Delete));
  });
  app.step();
  EXPECT_EQ(app.world().get<TextInputValue>(field)->text, "");
  // Drawn empty in the same frame; one space keeps a line's size.
  EXPECT_EQ(drawn_glyphs(), 0u);
  EXPECT_EQ(app.computed(field).size, (Size{8, 16}));
}

TEST(TextInputWidget, ContentsChangeOnlyWhenTheTextDoes) {
  Form f;
  std::vector<std::vector<Entity>> changed;
  // Each frame adds one list of the fields whose value changed. The frame that types "a" already
  // lists the first field, so input is applied before this system runs in Update.
  f.app.t.app().add_systems(engine::Update, [&changed](World& w) {
    changed.push_back(w.query<Entity>(engine::Changed<TextInputValue>{}).entities());
  });
  f.app.step();  // the system's first run sees every field as new
  f.click_at_once(10, 10);
  f.app.type("a");
  f.app.step();
  f.app.key(KeyCode::ArrowLeft);
  f.app.key(KeyCode::Home);
  f.app.step();
  // Left and Home brought the caret to 0, so Delete has the "a" in front of it. With the caret at
  // the end it would change nothing, and the last list would be empty.
  f.app.key(KeyCode::Delete);
  f.app.step();
  EXPECT_THAT(changed, ElementsAre(ElementsAre(f.first, f.second, f.disabled), IsEmpty(),
                                   ElementsAre(f.first), IsEmpty(), ElementsAre(f.first)));
}

TEST(TextInputWidget, ClipboardKeysAndTheMaskedField) {
  Form f;
  f.app.world().get_mut<TextInput>(f.second).edit().masked = true;
  auto ctrl = [&f](KeyCode k) {
    f.app.key(KeyCode::ControlLeft);
    f.app.key(k);
    f.app.step();
    // Released only after the frame, so that the letter is taken in while Control is held.
    f.app.key_up(KeyCode::ControlLeft);
  };
  engine::Clipboard& board = f.app.world().res_mut<engine::Clipboard>().bypass();

  f.click_at_once(10, 10);
  f.app.type("plain");
  f.app.step();
  ctrl(KeyCode::KeyA);
  ctrl(KeyCode::KeyC);
  EXPECT_EQ(board.text(), "plain");

  f.click_at_once(10, 30);
  f.app.type("pass\u00e9");
  f.app.step();
  ctrl(KeyCode::KeyA);
  ctrl(KeyCode::KeyC);
  ctrl(KeyCode::KeyX);
  // The board still holds the first field's text, so a copy or cut out of the masked field would
  // show here.
  EXPECT_EQ(board.text(), "plain");
  EXPECT_EQ(f.text(f.second), "pass\u00e9");
  ctrl(KeyCode::KeyV);  // pasting into a masked field is allowed; it replaces the selection
  EXPECT_EQ(f.text(f.second), "plain");

  // Starts as true, so the check below proves that shown_text writes false for a field with text.
  bool prompt = true;
  EXPECT_EQ(
      shown_text(*f.app.world().get<TextInput>(f.second), TextInputValue{"pass\u00e9"}, &prompt),
      "\u2022\u2022\u2022\u2022\u2022");
  EXPECT_FALSE(prompt);
}

// The limit is 4 code points. "ab" takes two, so two of the three pasted characters fit and the
// result is 4 code points in 6 bytes. Typing and pasting share a frame, with the text going in
// first.
TEST(TextInputWidget, MaxLengthHoldsForTypingAndPasting) {
  Form f;
  f.app.world().get_mut<TextInput>(f.first).edit().max_length = 4;
  f.app.world().res_mut<engine::Clipboard>().bypass().set_text("\u00e9\u00e9\u00e9");
  f.click_at_once(10, 10);
  f.app.type("ab");
  f.app.key(KeyCode::ControlRight);
  f.app.key(KeyCode::KeyV);
  f.app.step();
  EXPECT_EQ(f.text(f.first), "ab\u00e9\u00e9");
}

}  // namespace
