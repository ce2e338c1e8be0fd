// The editing rules of the text field: UTF-8 steps, selection, limits,
// clipboard actions and the masked field's refusal to let its text out.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ui/text_edit.hpp>
#include <engine/window/clipboard.hpp>

namespace {

using namespace engine::ui;
using Kind = TextInputAction::Kind;

// Runs apply_edit on a bare EditState, with no app or widget around it. Each row of the table
// gives a start state, rules and clipboard text; its actions run in order on that one state, and
// the end state and the clipboard are then compared with what the row wants. The smaller tests
// after it pass a null clipboard and look at the returned EditResult as well as the state. The
// short helpers build the actions, so that a row reads as a list of key presses.
TextInputAction K(Kind k) { return TextInputAction::of(k); }
// The flag makes a move extend the selection instead of dropping it. In "abcd" with the caret at
// 4, two shifted Lefts select bytes 2 to 4, and a Backspace then leaves "ab".
TextInputAction Shift(Kind k) { return TextInputAction::of(k, true); }
TextInputAction Ins(std::string s) { return TextInputAction::insert(std::move(s)); }

TEST(TextEdit, ActionTable) {
  const struct {
    const char* name;
    std::string text;
    std::size_t caret;
    // The selection's other end; without a value nothing is selected. Caret 3 and anchor 1 in
    // "abc" select "bc". Under a limit of 3, replacing it frees two places, so inserting "xyz"
    // gives "axy".
    std::optional<std::size_t> anchor;
    EditRules rules;
    // Put on the clipboard before the first action. Rows that expect no copy start with a text
    // such as "old" or "before", so that a copy or a wipe would show.
    std::string clipboard;
    std::vector<TextInputAction> actions;
    std::string want_text;
    std::size_t want_caret;
    // Written from low to high, whichever end the caret is at: Shift+Home from 2 leaves the caret
    // at 0, select all in "hello" leaves it at 5, and the ranges are 0 to 2 and 0 to 5. No value
    // means that nothing may be selected, not that the check is skipped.
    std::optional<std::pair<std::size_t, std::size_t>> want_selection;
    // Compared in every row, so a paste must also leave its source whole: the field takes
    // "line1line2" while the clipboard keeps the line break.
    std::string want_clipboard;
  } cases[] = {
      {"backspace removes a whole two-byte character",
       "a\u00e9",
       3,
       {},
       {},
       "",
       {K(Kind::Backspace)},
       "a",
       1,
       {},
       ""},
      {"delete removes the code point after the caret",
       "\u20acb",
       0,
       {},
       {},
       "",
       {K(Kind::Delete)},
       "b",
       0,
       {},
       ""},
      {"arrows step over a four-byte character",
       "a\U0001F600b",
       6,
       {},
       {},
       "",
       {K(Kind::Left), K(Kind::Left), Ins("x")},
       "ax\U0001F600b",
       2,
       {},
       ""},
      {"right at the end stays",
       "ab",
       2,
       {},
       {},
       "",
       {K(Kind::Right), K(Kind::Delete)},
       "ab",
       2,
       {},
       ""},
      {"backspace at the start does nothing",
       "ab",
       0,
       {},
       {},
       "",
       {K(Kind::Backspace)},
       "ab",
       0,
       {},
       ""},
      {"select all then delete empties the field",
       "hello",
       2,
       {},
       {},
       "",
       {K(Kind::SelectAll), K(Kind::Delete)},
       "",
       0,
       {},
       ""},
      {"select all then delete-selection empties the field",
       "hello",
       2,
       {},
       {},
       "",
       {K(Kind::SelectAll), K(Kind::DeleteSelection)},
       "",
       0,
       {},
       ""},
      {"delete-selection without a selection does nothing",
       "abc",
       1,
       {},
       {},
       "",
       {K(Kind::DeleteSelection)},
       "abc",
       1,
       {},
       ""},
      {"typing replaces the selection",
       "hello",
       0,
       {},
       {},
       "",
       {K(Kind::SelectAll), Ins("hi")},
       "hi",
       2,
       {},
       ""},
      {"shift-arrows select, backspace deletes the selection",
       "abcd",
       4,
       {},
       {},
       "",
       {Shift(Kind::Left), Shift(Kind::Left), K(Kind::Backspace)},
       "ab",
       2,
       {},
       ""},
      {"shift-home selects to the start",
       "abc",
       2,
       {},
       {},
       "",
       {Shift(Kind::Home)},
       "abc",
       0,
       {{0, 2}},
       ""},
      {"an arrow without shift collapses the selection to its edge",
       "abcd",
       0,
       {},
       {},
       "",
       {K(Kind::SelectAll), K(Kind::Left)},
       "abcd",
       0,
       {},
       ""},
      {"end moves past the last character",
       "ab\u00e9",
       0,
       {},
       {},
       "",
       {K(Kind::End)},
       "ab\u00e9",
       4,
       {},
       ""},
      {"max length counts code points and cuts an insert",
       "\u00e9\u00e9",
       4,
       {},
       {.max_length = 3},
       "",
       {Ins("abc")},
       "\u00e9\u00e9a",
       5,
       {},
       ""},
      {"a full field keeps its selection when nothing fits",
       "ab",
       0,
       2,
       {.max_length = 2},
       "",
       {Ins("\n")},
       "ab",
       0,
       {{0, 2}},
       ""},
      {"a selection makes room under the limit",
       "abc",
       3,
       1,
       {.max_length = 3},
       "",
       {Ins("xyz")},
       "axy",
       3,
       {},
       ""},
      {"control characters are dropped", "", 0, {}, {}, "", {Ins("a\tb\nc\x7f")}, "abc", 3, {}, ""},
      {"invalid bytes become replacement characters",
       "",
       0,
       {},
       {},
       "",
       {Ins("a\xff"
            "b")},
       "a\ufffdb",
       5,
       {},
       ""},
      {"a caret inside a character moves back to its start",
       "\u00e9",
       1,
       {},
       {},
       "",
       {Ins("x")},
       "x\u00e9",
       1,
       {},
       ""},
      {"a caret past the end moves to the end",
       "ab",
       9,
       {},
       {},
       "",
       {K(Kind::Backspace)},
       "a",
       1,
       {},
       ""},
      {"paste inserts the clipboard's text at the caret",
       "ab",
       1,
       {},
       {},
       "xyz",
       {K(Kind::Paste)},
       "axyzb",
       4,
       {},
       "xyz"},
      {"paste keeps one line",
       "",
       0,
       {},
       {},
       "line1\r\nline2",
       {K(Kind::Paste)},
       "line1line2",
       10,
       {},
       "line1\r\nline2"},
      {"copy puts the selection on the clipboard",
       "hello",
       0,
       {},
       {},
       "old",
       {K(Kind::SelectAll), K(Kind::Copy)},
       "hello",
       5,
       {{0, 5}},
       "hello"},
      {"copy without a selection copies nothing",
       "hello",
       0,
       {},
       {},
       "old",
       {K(Kind::Copy)},
       "hello",
       0,
       {},
       "old"},
      {"cut moves the selection to the clipboard",
       "hello",
       5,
       3,
       {},
       "",
       {K(Kind::Cut)},
       "hel",
       3,
       {},
       "lo"},
      {"masked: copy leaves the clipboard alone",
       "secret",
       0,
       {},
       {.masked = true},
       "before",
       {K(Kind::SelectAll), K(Kind::Copy)},
       "secret",
       6,
       {{0, 6}},
       "before"},
      {"masked: cut neither copies nor deletes",
       "secret",
       0,
       {},
       {.masked = true},
       "before",
       {K(Kind::SelectAll), K(Kind::Cut)},
       "secret",
       6,
       {{0, 6}},
       "before"},
      {"masked: paste is allowed",
       "ab",
       2,
       {},
       {.masked = true},
       "cd",
       {K(Kind::Paste)},
       "abcd",
       4,
       {},
       "cd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new clipboard for each row keeps one row's copied text out of the next.
    engine::Clipboard clipboard;
    clipboard.set_text(c.clipboard);
    EditState s{c.text, c.caret, c.anchor};
    // The state carries over from action to action, so a row can select first and act on the
    // selection afterwards. Only the end is checked, not the steps between.
    for (const auto& a : c.actions) apply_edit(s, a, c.rules, &clipboard);
    EXPECT_EQ(s.text, c.want_text);
    EXPECT_EQ(s.caret, c.want_caret);
    if (c.want_selection) {
      EXPECT_TRUE(s.has_selection());
      EXPECT_EQ(s.selection(), *c.want_selection);
    } else {
      EXPECT_FALSE(s.has_selection());
    }
    EXPECT_EQ(clipboard.text(), c.want_clipboard);
  }
}

// The calls share one state: the insert gives "abc" with the caret at 3, and Left moves it to 2. A
// caret move is not a text change, and neither is a submit, which only raises its own flag and
// leaves the text for the caller to keep or clear.
TEST(TextEdit, ReportsTextChangesAndSubmit) {
  EditState s{"ab", 2, {}};
  EXPECT_TRUE(apply_edit(s, Ins("c"), {}, nullptr).text_changed);
  EXPECT_FALSE(apply_edit(s, K(Kind::Left), {}, nullptr).text_changed);
  EXPECT_FALSE(apply_edit(s, K(Kind::Paste), {}, nullptr).text_changed);  // no clipboard: nothing
  const EditResult submit = apply_edit(s, K(Kind::Submit), {}, nullptr);
  EXPECT_TRUE(submit.submit);
  EXPECT_FALSE(submit.text_changed);
  EXPECT_EQ(s.text, "abc");
}

// Caret 5 and anchor 0 select the whole word. With nowhere to put it, a cut that still deleted
// would lose the text, so both the text and the selection have to stay.
TEST(TextEdit, WithoutAClipboardCutKeepsTheText) {
  EditState s{"hello", 5, 0};
  EXPECT_FALSE(apply_edit(s, K(Kind::Cut), {}, nullptr).text_changed);
  EXPECT_EQ(s.text, "hello");
  EXPECT_TRUE(s.has_selection());
}

TEST(TextEdit, BulletsAndCodePoints) {
  // One character of each UTF-8 length: 1 + 2 + 3 + 4 = 10 bytes, yet 4 code points.
  EXPECT_EQ(code_point_count("a\u00e9\u20ac\U0001F600"), 4u);
  EXPECT_EQ(bullets(3), "\u2022\u2022\u2022");
  EXPECT_EQ(bullets(0), "");
}

}  // namespace
