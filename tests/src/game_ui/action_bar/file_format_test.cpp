/*
 * Checks the text form of slot records in both directions: the exact text that serialize writes,
 * and what parse accepts or refuses. One example text and its record map are compared both ways,
 * so a change of layout or of meaning shows up. The reading rules sit in a table whose rows hold
 * either the expected records or a whole error message, and one loop picks the check by which of
 * the two it finds. Text that is not valid JSON is tested apart, by error kind and message prefix.
 */
#include "game_ui/action_bar/file_format.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using game_ui::action_bar::file_format::LoadError;
using game_ui::action_bar::file_format::parse;
using game_ui::action_bar::file_format::serialize;
using game_ui::action_bar::file_format::SlotRecords;
using game_ui::action_bar::state::ActionSlot;
using game_ui::action_bar::state::Aim;
using game_ui::action_bar::state::SlotAction;
using player::hotkey::Hotkey;
using Key = engine::KeyCode;

// Has no aim. The example text spells that as "aim": null, while the compact row in the table
// leaves the member out and still expects this value.
const SlotAction::Spell kSpell5{5, std::nullopt};
const SlotAction::Item kItem266{items::item::ItemId{266}, Aim::Yourself};

// Compared byte for byte, so the indent of two spaces, the member order and the missing final
// newline all count. A slot without a hotkey leaves that member out, whereas a spell without an
// aim keeps its null.
constexpr std::string_view kExample = R"({
  "version": 1,
  "slots": {
    "0": {
      "action": {
        "spell": {
          "id": 5,
          "aim": null
        }
      },
      "hotkey": "F1"
    },
    "3": {
      "action": {
        "item": {
          "item_id": 266,
          "aim": "yourself"
        }
      }
    }
  }
})";

const SlotRecords kExampleRecords{
    {0, ActionSlot{SlotAction{kSpell5}, Hotkey{Key::F1}}},
    {3, ActionSlot{SlotAction{kItem266}, std::nullopt}},
};

TEST(ActionBarFile, WritesTheExampleExactlyAndReadsItBack) {
  EXPECT_EQ(serialize(kExampleRecords), kExample);
  EXPECT_EQ(parse(kExample), kExampleRecords);
}

TEST(ActionBarFile, WritesEdgeRecords) {
  EXPECT_EQ(serialize({}), "{\n  \"version\": 1,\n  \"slots\": {}\n}");
  // The records are given with 65535 first, yet 7 must be written first: the order is by number,
  // as by text "65535" would come before "7". A record with neither part is still written, as {}.
  EXPECT_EQ(serialize({{65535, ActionSlot{std::nullopt, Hotkey{Key::F12, true, true, true}}},
                       {7, ActionSlot{}}}),
            "{\n  \"version\": 1,\n  \"slots\": {\n    \"7\": {},\n    \"65535\": {\n"
            "      \"hotkey\": \"Ctrl+Shift+Alt+F12\"\n    }\n  }\n}");
  // The example has no Target or Crosshair aim. The round trip shows that both survive, but does
  // not fix how they are spelled.
  const SlotRecords aims{
      {1, ActionSlot{SlotAction{SlotAction::Spell{9, Aim::Target}}, std::nullopt}},
      {2, ActionSlot{SlotAction{SlotAction::Item{items::item::ItemId{3}, Aim::Crosshair}},
                     std::nullopt}}};
  EXPECT_EQ(parse(serialize(aims)), aims);
}

struct ReadCase {
  const char* name;
  std::string text;
  std::variant<SlotRecords, std::string> expected;  // records or the error message
};

// Gives a map with one entry. Rows pass the record as a braced list, so {} means a slot with
// neither action nor hotkey.
SlotRecords only(std::uint16_t slot, ActionSlot record) { return {{slot, record}}; }

TEST(ActionBarFile, ReadsStrictly) {
  // A slot name must be the plain decimal form of 0 to 65535, so 70000, 01, -1 and 1.0 are
  // refused. If 01 were read, it and 1 would be two member names for one slot. Unknown members are
  // skipped at the top level, in a slot record and in an item, but not inside "action", where the
  // name chooses the kind.
  const std::vector<ReadCase> cases = {
      {"compact layout",
       R"({"slots":{"0":{"action":{"spell":{"id":5}},"hotkey":"F1"}},"version":1})",
       only(0, {SlotAction{kSpell5}, Hotkey{Key::F1}})},
      {"extra members everywhere",
       R"({"version":1,"x":[1],"slots":{"3":{"n":2,"action":{"item":{"item_id":266,"aim":"yourself","z":0}}}}})",
       only(3, {SlotAction{kItem266}, std::nullopt})},
      {"nulls mean none", R"({"version":1,"slots":{"4":{"action":null,"hotkey":null}}})",
       only(4, {})},
      {"empty record", R"({"version":1,"slots":{"5":{}}})", only(5, {})},
      {"highest slot", R"({"version":1,"slots":{"65535":{"hotkey":"Ctrl+Num5"}}})",
       only(65535, {std::nullopt, Hotkey{Key::Numpad5, true}})},
      {"trailing white space", std::string(kExample) + " \n\t", kExampleRecords},
      {"newer version", R"({"version":2,"slots":{}})",
       "version 2, and this client reads version 1"},
      {"older version", R"({"version":0,"slots":{}})",
       "version 0, and this client reads version 1"},
      {"slot out of range", R"({"version":1,"slots":{"70000":{}}})",
       "malformed: not a slot number: \"70000\""},
      {"slot not a number", R"({"version":1,"slots":{"abc":{}}})",
       "malformed: not a slot number: \"abc\""},
      {"slot with sign", R"({"version":1,"slots":{"-1":{}}})",
       "malformed: not a slot number: \"-1\""},
      {"slot with leading zero", R"({"version":1,"slots":{"01":{}}})",
       "malformed: not a slot number: \"01\""},
      {"slot with space", R"({"version":1,"slots":{" 1":{}}})",
       "malformed: not a slot number: \" 1\""},
      {"slot as fraction", R"({"version":1,"slots":{"1.0":{}}})",
       "malformed: not a slot number: \"1.0\""},
      {"duplicate top member", R"({"version":1,"version":1,"slots":{}})",
       "malformed: duplicate member \"version\""},
      {"duplicate slot", R"({"version":1,"slots":{"2":{},"2":{}}})",
       "malformed: duplicate member \"2\""},
      {"duplicate deep member",
       R"({"version":1,"slots":{"2":{"action":{"spell":{"id":1,"id":2}}}}})",
       "malformed: duplicate member \"id\""},
      {"missing version", R"({"slots":{}})", "malformed: missing member \"version\""},
      {"missing slots", R"({"version":1})", "malformed: missing member \"slots\""},
      {"version not an integer", R"({"version":1.0,"slots":{}})",
       "malformed: \"version\" must be an integer from 0 to 4294967295"},
      {"spell id too big", R"({"version":1,"slots":{"0":{"action":{"spell":{"id":65536}}}}})",
       "malformed: \"id\" must be an integer from 0 to 65535"},
      {"item without id", R"({"version":1,"slots":{"0":{"action":{"item":{"aim":null}}}}})",
       "malformed: missing member \"item_id\""},
      {"unknown action", R"({"version":1,"slots":{"0":{"action":{"rune":{"id":1}}}}})",
       "malformed: unknown action \"rune\""},
      {"two actions",
       R"({"version":1,"slots":{"0":{"action":{"spell":{"id":1},"item":{"item_id":1}}}}})",
       "malformed: an action must hold exactly one of \"spell\" or \"item\""},
      {"unknown aim", R"({"version":1,"slots":{"0":{"action":{"spell":{"id":1,"aim":"up"}}}}})",
       "malformed: not an aim: \"up\""},
      {"unknown key", R"({"version":1,"slots":{"0":{"hotkey":"Ctrl+Banana"}}})",
       "malformed: not a hotkey: Ctrl+Banana"},
      {"slot record not an object", R"({"version":1,"slots":{"0":3}})",
       "malformed: slot 0 must be an object"},
      {"top value not an object", "[1]", "malformed: the file must hold an object"},
  };
  for (const auto& c : cases) {
    // All rows share the same check lines, so the row's name is what tells failures apart.
    SCOPED_TRACE(c.name);
    const auto result = parse(c.text);
    if (const auto* records = std::get_if<SlotRecords>(&c.expected)) {
      // Stops the whole test, not just this row, before an absent value is read below.
      ASSERT_TRUE(result) << result.error().message();
      EXPECT_EQ(*result, *records);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().message(), std::get<std::string>(c.expected));
    }
  }
}

// White space after the example is accepted in the table above, but a stray letter or a second
// object after it is an error, as are a cut-off object, empty text and a trailing comma.
TEST(ActionBarFile, SyntaxErrorsAreMalformed) {
  for (const std::string& text :
       {std::string(kExample) + "x", std::string(kExample) + "{}", std::string("{"),
        std::string(""), std::string("{\"version\":1,\"slots\":{},}")}) {
    SCOPED_TRACE(text);
    const auto result = parse(text);
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<LoadError::Malformed>(result.error().value));
    EXPECT_TRUE(result.error().message().starts_with("malformed: ")) << result.error().message();
  }
}

}  // namespace
