/*
 * Tests how an action bar is loaded, saved and pruned, with real files in a temporary folder.
 * Loading fills the bar and the slot keys and remembers a text as written; saving builds the
 * present text and writes when it differs from the remembered one, so most tests load, change and
 * then save. A file that could not be used is moved to a .bak name by the first save that writes.
 * Pruning waits for the first spell list that has entries and then, once, clears the slots whose
 * spell is not in it.
 */
#include "game_ui/action_bar/persistence.hpp"

#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <engine/testing/run_system.hpp>

#include "core/session.hpp"
#include "core/spells.hpp"
#include "src/game_ui/action_bar/bar_world.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace {

using action_bar_tests::BarWorld;
namespace persistence = game_ui::action_bar::persistence;
using game_ui::action_bar::state::ActionBar;
using game_ui::action_bar::state::Aim;
using game_ui::action_bar::state::SlotAction;
using player::hotkey::Hotkey;
using player::keyboard::Keybinds;
using player::keyboard::PlayerAction;
using Key = engine::KeyCode;
using Slots = std::map<std::uint16_t, SlotAction>;
using SlotKeys = std::map<std::uint16_t, Hotkey>;

constexpr std::string_view kTarget = "game_ui::action_bar::persistence";
// Remembered as written when no usable file was found, which is why saving a bar that is still
// empty creates no file.
constexpr std::string_view kEmptyFile = "{\n  \"version\": 1,\n  \"slots\": {}\n}";

SlotAction spell(std::uint16_t id, std::optional<Aim> aim = std::nullopt) {
  return SlotAction{SlotAction::Spell{id, aim}};
}
SlotAction item(std::uint16_t id, std::optional<Aim> aim = std::nullopt) {
  return SlotAction{SlotAction::Item{items::item::ItemId{id}, aim}};
}

// Turns the bindings round, from key to action into slot to key, and skips keys bound to anything
// other than a slot, such as the built-in ones.
SlotKeys slot_keys(const Keybinds& keybinds) {
  SlotKeys keys;
  for (const auto& [hotkey, action] : keybinds.bindings()) {
    if (const auto* slot = std::get_if<PlayerAction::ActionSlot>(&action.value))
      keys.emplace(slot->slot, hotkey);
  }
  return keys;
}

// One file and all that loading must leave behind: slots, keys, log lines and the remembered text.
// Fields left empty are checked too, so an unexpected warning fails the row.
struct LoadCase {
  const char* name;
  // Without a value no file is put in place at all.
  std::optional<std::string> file;
  Slots slots;
  SlotKeys keys;
  // "@" stands for the path, which is known only once the row's own world exists.
  std::vector<std::string> warnings;
  std::vector<std::string> infos;
  // The file's records in the written form when not given.
  std::optional<std::string> written;
};

TEST(LoadActionBar, FillsTheBarAndTheSlotKeysFromTheFile) {
  const std::string good =
      R"({"version":1,"slots":{"0":{"action":{"spell":{"id":5}},"hotkey":"F1"},"3":{"action":{"item":{"item_id":266,"aim":"yourself"}}}}})";
  // The remembered text holds the records as read, before anything is dropped: W stays in it
  // although slot 2 loses the key. The next save therefore finds a difference and writes the
  // corrected bar. A slot whose item is unknown loses its hotkey too, and of two slots with the
  // same key the later one, 8, keeps it without a log line.
  const std::vector<LoadCase> cases = {
      {"no file", std::nullopt, {}, {}, {}, {}, std::string(kEmptyFile)},
      {"a good file in another layout",
       good,
       {{0, spell(5)}, {3, item(266, Aim::Yourself)}},
       {{0, Hotkey{Key::F1}}},
       {},
       {},
       "{\n  \"version\": 1,\n  \"slots\": {\n    \"0\": {\n      \"action\": {\n        "
       "\"spell\": {\n          \"id\": "
       "5,\n          \"aim\": null\n        }\n      },\n      \"hotkey\": \"F1\"\n    },\n    "
       "\"3\": {\n      "
       "\"action\": {\n        \"item\": {\n          \"item_id\": 266,\n          \"aim\": "
       "\"yourself\"\n        }\n"
       "      }\n    }\n  }\n}"},
      {"a newer version",
       R"({"version":2,"slots":{"0":{"hotkey":"F1"}}})",
       {},
       {},
       {"action bar: ignoring \"@\": version 2, and this client reads version 1"},
       {},
       std::string(kEmptyFile)},
      {"a malformed file",
       R"({"version":1,"slots":{"abc":{}}})",
       {},
       {},
       {"action bar: ignoring \"@\": malformed: not a slot number: \"abc\""},
       {},
       std::string(kEmptyFile)},
      {"text that is not UTF-8",
       "{\"version\":1,\"slots\":{\"0\":{\"hotkey\":\"\xff\"}}}",
       {},
       {},
       {"action bar: cannot read \"@\": the text is not valid UTF-8"},
       {},
       std::string(kEmptyFile)},
      {"a built-in key",
       R"({"version":1,"slots":{"2":{"action":{"spell":{"id":5}},"hotkey":"W"}}})",
       {{2, spell(5)}},
       {},
       {},
       {"action bar: dropped W from slot 2, a built-in key holds it"},
       "{\n  \"version\": 1,\n  \"slots\": {\n    \"2\": {\n      \"action\": {\n        "
       "\"spell\": {\n          \"id\": "
       "5,\n          \"aim\": null\n        }\n      },\n      \"hotkey\": \"W\"\n    }\n  }\n}"},
      {"an item not in the catalogue",
       R"({"version":1,"slots":{"1":{"action":{"item":{"item_id":999}},"hotkey":"F2"},"4":{"hotkey":"F4"}}})",
       {},
       {{4, Hotkey{Key::F4}}},
       {},
       {"action bar: cleared slot 1, its item is not in the catalogue"},
       std::nullopt},
      {"one key for two slots",
       R"({"version":1,"slots":{"1":{"hotkey":"F5"},"8":{"hotkey":"F5"}}})",
       {},
       {{8, Hotkey{Key::F5}}},
       {},
       {},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BarWorld w;
    // A key from an earlier session must not survive the loading.
    w.world.res_mut<Keybinds>().edit().bind_slot(30, Hotkey{Key::F9});
    if (c.file) w.put(*c.file);
    // Begins after the file is put in place, so that the lines compared come from loading.
    support::LogCapture log;
    w.load();
    EXPECT_EQ(w.bar().slots, c.slots);
    EXPECT_FALSE(w.bar().spells_checked);
    EXPECT_EQ(slot_keys(w.world.res<Keybinds>()), c.keys);
    // Uses the same quoting and escaping as the log lines, so a path with special characters still
    // matches.
    const auto quoted = fmt::format("{:?}", w.file.string());
    std::vector<std::string> warnings;
    // Works on a copy, as the row is const. The 3 covers both quotes and the @. Each warning in
    // the table must contain "@", or replace would throw on the failed search.
    for (auto text : c.warnings) warnings.push_back(text.replace(text.find("\"@\""), 3, quoted));
    EXPECT_EQ(log.texts(kTarget, spdlog::level::warn), warnings);
    EXPECT_EQ(log.texts(kTarget, spdlog::level::info), c.infos);
    namespace file_format = game_ui::action_bar::file_format;
    // Rows that leave out the written text must have a file that parses, because both are
    // dereferenced here.
    EXPECT_EQ(w.written(),
              c.written ? *c.written : file_format::serialize(*file_format::parse(*c.file)));
  }
}

// Neither thing in the file's place may be opened as a bar or lost. Each gives one warning and an
// empty bar, and is moved aside by the first save that has something to write.
TEST(LoadActionBar, OnlyARegularFileIsReadAndAnythingElseIsKeptAside) {
  const struct {
    const char* name;
    bool pipe;
    std::string reason;
  } cases[] = {
      {"a pipe", true, "not a regular file"},
      {"a folder", false, std::make_error_code(std::errc::is_a_directory).message()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BarWorld w;
    // Both mkfifo and create_directory make just the last part of the path, so the folders above
    // it must exist first.
    std::filesystem::create_directories(w.file.parent_path());
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(w.file.c_str(), 0600), 0);
    } else {
      std::filesystem::create_directory(w.file);
    }
    support::LogCapture log;
    // Opening a pipe for reading blocks until a writer appears. Loading on a second thread with a
    // time limit turns such a hang into a failure.
    auto loading = std::async(std::launch::async, [&] { w.load(); });
    if (loading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      // The reader waits for a writer: give it one that writes nothing.
      ::close(::open(w.file.c_str(), O_WRONLY | O_NONBLOCK));
      loading.wait();
      FAIL() << "entering the game waited on what stands in the file's place";
    }
    EXPECT_TRUE(w.bar().slots.empty());
    EXPECT_EQ(log.texts(kTarget, spdlog::level::warn),
              std::vector<std::string>{
                  fmt::format("action bar: cannot read {:?}: {}", w.file.string(), c.reason)});

    // Without a change the text would equal the remembered one and the save would write nothing.
    w.world.res_mut<ActionBar>().edit().set_action(0, spell(5));
    w.save();
    auto backup = w.file;
    backup += ".bak";
    // The type must survive, which shows that the thing itself was moved and not its content
    // copied.
    EXPECT_EQ(std::filesystem::status(backup).type(),
              c.pipe ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    EXPECT_EQ(w.text(), *w.written());
  }
}

TEST(LoadActionBar, WithoutACharacterStartsEmptyAndNeverWrites) {
  BarWorld w;
  w.world.remove_resource<core::session::ActiveCharacter>();
  w.load();
  EXPECT_EQ(w.written(), kEmptyFile);
  w.world.res_mut<ActionBar>().edit().set_action(0, spell(1));
  w.save();
  // Even the folder must be absent: without a character, saving does not get as far as creating
  // it.
  EXPECT_FALSE(std::filesystem::exists(w.file.parent_path()));
}

TEST(SaveActionBar, WritesOnlyWhenTheTextChanges) {
  BarWorld w;
  w.load();
  w.save();
  EXPECT_FALSE(std::filesystem::exists(w.file)) << "nothing assigned, nothing written";

  // Assigned and cleared again before the save: the text is the one known.
  w.world.res_mut<ActionBar>().edit().set_action(2, spell(5));
  w.world.res_mut<ActionBar>().edit().slots.erase(2);
  w.save();
  EXPECT_FALSE(std::filesystem::exists(w.file));

  w.world.res_mut<ActionBar>().edit().set_action(2, spell(5, Aim::Target));
  w.world.res_mut<Keybinds>().edit().bind_slot(9, Hotkey{Key::KeyQ, true});
  w.save();
  const auto text = w.text();
  EXPECT_EQ(w.written(), text);
  // Slot 2 has just an action and slot 9 just a key. Merging takes slots from both sources, so
  // there are two records.
  EXPECT_EQ(persistence::merge_slots(w.bar(), w.world.res<Keybinds>()).size(), 2U);
  EXPECT_NE(text.find("\"9\": {\n      \"hotkey\": \"Ctrl+Q\"\n    }"), std::string::npos) << text;

  // The file on disk is only rewritten when the text differs.
  w.put("changed behind our back");
  // The comparison is with the remembered text and not with the disk, so a change made by someone
  // else is neither noticed nor overwritten.
  w.save();
  EXPECT_EQ(w.text(), "changed behind our back");
}

TEST(SaveActionBar, AFailedWriteIsTriedAgain) {
  BarWorld w;
  w.load();
  // The data folder is a plain file, so the folder of the bars cannot be made.
  std::ofstream(w.dir.path() / "data") << "in the way";
  w.world.res_mut<ActionBar>().edit().set_action(0, spell(5));
  support::LogCapture log;
  w.save();
  EXPECT_EQ(log.texts(kTarget, spdlog::level::warn).size(), 1U);
  EXPECT_TRUE(log.texts(kTarget, spdlog::level::warn)
                  .at(0)
                  .starts_with(fmt::format("action bar: failed to write {:?}: ", w.file.string())));
  EXPECT_EQ(w.written(), kEmptyFile) << "the failed text does not count as written";

  std::filesystem::remove(w.dir.path() / "data");
  // No new edit is needed: the remembered text is still the empty one, so the same bar counts as
  // unsaved.
  w.save();
  EXPECT_EQ(w.text(), *w.written());
  EXPECT_NE(w.written()->find("\"id\": 5"), std::string::npos);
}

TEST(SaveActionBar, KeepsAnUnusableFileBesideTheNewOne) {
  // One text for each way to fail: a version that is not read, broken JSON, and bytes that are not
  // UTF-8.
  const std::vector<std::string> unusable = {R"({"version":2,"slots":{"0":{"hotkey":"F1"}}})",
                                             "{ broken", "\xff\xfe"};
  for (const auto& text : unusable) {
    SCOPED_TRACE(text);
    BarWorld w;
    w.put(text);
    w.load();
    // The bar is empty and so is the remembered text, so nothing is due to be written yet.
    w.save();
    EXPECT_EQ(w.text(), text) << "loading alone never replaces the file";

    support::LogCapture log;
    w.world.res_mut<ActionBar>().edit().set_action(1, spell(3));
    w.save();
    auto backup = w.file;
    // The ending is appended and does not replace the old one: 0.json would become 0.json.bak.
    backup += ".bak";
    EXPECT_EQ(support::read_file(backup), text);
    EXPECT_EQ(w.text(), *w.written());
    EXPECT_EQ(log.texts(kTarget, spdlog::level::info),
              std::vector<std::string>{fmt::format("action bar: kept the unusable {:?} as {:?}",
                                                   w.file.string(), backup.string())});

    // Only the file found at loading is kept, not the ones written since.
    w.world.res_mut<ActionBar>().edit().set_action(1, spell(4));
    w.save();
    EXPECT_EQ(support::read_file(backup), text);
  }
}

TEST(SaveActionBar, AReadableFileIsReplacedWithoutABackup) {
  BarWorld w;
  w.put(R"({"version":1,"slots":{"5":{}}})");
  w.load();
  // Writes without any edit, because the remembered text still has the record "5": {} and the
  // merged bar does not.
  w.save();
  EXPECT_EQ(w.text(), kEmptyFile) << "the empty record is dropped";
  auto backup = w.file;
  backup += ".bak";
  EXPECT_FALSE(std::filesystem::exists(backup));
}

TEST(FilePath, IsOneNumberedFileInTheFolder) {
  EXPECT_EQ(persistence::file_path("/d/actionbars", 0),
            std::filesystem::path("/d/actionbars/0.json"));
  // The largest 32-bit number must appear in full, without a sign or separators.
  EXPECT_EQ(persistence::file_path("/d/actionbars", 4294967295U),
            std::filesystem::path("/d/actionbars/4294967295.json"));
}

struct SpellWorld : BarWorld {
  // Runs the system as if it had last run at the given tick and returns the new one. Passing that
  // on makes the next call look for changes made in between.
  engine::Tick prune(engine::Tick last) {
    return engine::testing::run_system(world, last, persistence::prune_unknown_spells);
  }
};

TEST(PruneUnknownSpells, ClearsUnlistedSpellsOnceWithTheFirstList) {
  SpellWorld w;
  w.put(
      R"({"version":1,"slots":{"0":{"action":{"spell":{"id":5}},"hotkey":"F1"},"2":{"action":{"spell":{"id":6}},"hotkey":"F2"},"3":{"action":{"item":{"item_id":266}}}}})");
  w.load();
  // The spell book exists but no list has been put in it, which must not be taken for a character
  // without spells.
  w.world.insert_resource(core::spells::SpellBook{});
  support::LogCapture log;
  auto tick = w.prune(engine::Tick{0});
  EXPECT_EQ(w.bar().slots.size(), 3U) << "no list yet, nothing checked";
  EXPECT_FALSE(w.bar().spells_checked);

  w.spells({5});
  tick = w.prune(tick);
  // Spell 6 is missing from the list, so slot 2 goes together with its key F2. The item in slot 3
  // is not measured against the spell list.
  EXPECT_EQ(w.bar().slots, (Slots{{0, spell(5)}, {3, item(266)}}));
  EXPECT_EQ(slot_keys(w.world.res<Keybinds>()), (SlotKeys{{0, Hotkey{Key::F1}}}));
  EXPECT_EQ(
      log.texts(kTarget, spdlog::level::info),
      std::vector<std::string>{"action bar: cleared slot 2, its spell is not in the spell list"});

  // A later list clears nothing.
  w.spells({});
  w.prune(tick);
  EXPECT_EQ(w.bar().slots.size(), 2U);
}

TEST(PruneUnknownSpells, AnEmptyListClearsNothingAndTheFirstListWithSpellsDoes) {
  SpellWorld w;
  const std::string file =
      R"({"version":1,"slots":{"0":{"action":{"spell":{"id":5}},"hotkey":"F1"},"2":{"action":{"spell":{"id":6}}}}})";
  w.put(file);
  w.load();
  w.spells({});
  // Were the empty list taken at its word, both slots would be cleared and the save would then
  // write that loss to the file.
  auto tick = w.prune(engine::Tick{0});
  w.save();
  EXPECT_EQ(w.bar().slots, (Slots{{0, spell(5)}, {2, spell(6)}}));
  EXPECT_EQ(slot_keys(w.world.res<Keybinds>()), (SlotKeys{{0, Hotkey{Key::F1}}}));
  // Compared with the compact text put in place, not with the serialized form: a different layout
  // alone does not cause a write, since the remembered text is already in the written form.
  EXPECT_EQ(w.text(), file) << "the player's file is left as it was";

  w.spells({6});
  w.prune(tick);
  // The list with 6 still clears slot 0, so the empty list before it did not use up the one check.
  EXPECT_EQ(w.bar().slots, (Slots{{2, spell(6)}}));
  EXPECT_TRUE(w.bar().spells_checked);
}

// Setting spells_checked must not mark the bar as changed, or code that runs on changes would
// react to a check that cleared nothing. With 5 listed there is no change; with just 6 listed slot
// 0 is cleared, and that must count as one.
TEST(PruneUnknownSpells, CheckingAloneIsNoChange) {
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed);
    SpellWorld w;
    w.world.res_mut<ActionBar>().edit().set_action(0, spell(5));
    w.spells({listed ? core::spells::SpellId{5} : core::spells::SpellId{6}});
    // An empty system, run just to get a tick later than the edits above, so they do not count as
    // changes below.
    const auto before =
        engine::testing::run_system(w.world, engine::Tick{0}, [](engine::World&) {});
    w.prune(before);
    EXPECT_TRUE(w.bar().spells_checked);
    // The check a run condition makes for a system that last ran before.
    bool changed = false;
    // The probe gets the tick from before pruning, so what it reports as changed was done by the
    // pruning.
    engine::testing::run_system(w.world, before, [&](engine::World& world) {
      changed = world.resource_changed<ActionBar>();
    });
    EXPECT_EQ(changed, !listed);
  }
}

}  // namespace
