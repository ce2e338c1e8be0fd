/*
 * Checks how the options are turned into text, read back from a file and kept up to date on disk,
 * with each file placed in a temporary folder. The reading cases call the reader directly and
 * compare the settings, the logged warning and the flag for a file that was not taken. The writing
 * cases run the plugin in a small app, where one change is one frame, and then look at what lies
 * in the folder. Log capture has to begin before the read or the app's start, since the warnings
 * come from there.
 */
#include "game_ui/settings/persistence.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <engine/testing/test_app.hpp>
#include <engine/window/plugin.hpp>

#include "game_ui/settings/plugin.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace {

using game_ui::settings::SettingsPlugin;
using game_ui::settings::persistence::parse_settings_file;
using game_ui::settings::persistence::read_settings;
using game_ui::settings::persistence::serialize;
using game_ui::settings::persistence::set_aside_path;
using game_ui::settings::persistence::SettingsPath;
using game_ui::settings::state::Settings;
using support::read_file;
using support::write_file;

// The log target of the reader and writer; warnings from other parts of the app are not counted.
constexpr std::string_view kTarget = "game_ui::settings::persistence";

// The exact text of the default settings: fixed member order, two-space indent and no newline at
// the end. It also serves as a stored file below, so a new option or another default has to be
// entered here.
constexpr std::string_view kDefaultsText =
    "{\n"
    "  \"version\": 1,\n"
    "  \"show_fps\": false,\n"
    "  \"show_ping\": true,\n"
    "  \"vsync\": false,\n"
    "  \"show_names\": true,\n"
    "  \"show_health_bars\": true,\n"
    "  \"show_damage_numbers\": true,\n"
    "  \"show_speech\": true,\n"
    "  \"key_repeat_ms\": 200\n"
    "}";

// Builds settings that differ from the defaults only in what `change` sets, so each expected value
// names just its differences.
Settings with(auto change) {
  Settings s;
  change(s);
  return s;
}

TEST(SettingsFile, SerialisesInItsOneWrittenForm) {
  EXPECT_EQ(serialize(Settings{}), kDefaultsText);
  const auto changed = serialize(with([](Settings& s) {
    s.show_fps = true;
    s.show_ping = false;
    s.key_repeat_ms = 50;
  }));
  // Searching across the line break checks the two values and also that these members stay
  // neighbours in this order.
  EXPECT_NE(changed.find("\"show_fps\": true,\n  \"show_ping\": false,"), std::string::npos)
      << changed;
  EXPECT_TRUE(changed.ends_with("\"key_repeat_ms\": 50\n}")) << changed;
  // What is written reads back as itself.
  const auto back = parse_settings_file(changed);
  // Must stop the test on an error, because the result is dereferenced next.
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->settings, with([](Settings& s) {
              s.show_fps = true;
              s.show_ping = false;
              s.key_repeat_ms = 50;
            }));
}

// One stored file and what reading it has to give. A row that leaves out the last two members
// expects the file to be read without a warning.
struct ReadCase {
  const char* name;
  std::optional<std::string> text;  // nothing: no file at all
  // For a refused file these are the plain defaults: valid members next to the bad one are not
  // kept.
  Settings expected;
  /// The warning's start, or empty for none.
  std::string warning = {};
  /// The warning names this.
  std::string reason = {};
};

TEST(SettingsFile, ReadsTheStoredValuesOrFallsBackToTheDefaults) {
  // A repeat time that fits 16 bits is brought into 50 to 500 without a warning: 0 and 10 become
  // 50, 9999 becomes 500. 70000 does not fit, so the whole file is refused instead. Unknown
  // members are skipped, and names are case-sensitive: "Show_FPS" leaves show_fps off.
  const ReadCase cases[] = {
      {"no file", std::nullopt, Settings{}},
      {"only the version", R"({"version": 1})", Settings{}},
      {"every member", std::string(kDefaultsText), Settings{}},
      {"stored values",
       R"({"version":1,"show_fps":true,"vsync":true,"show_speech":false,"key_repeat_ms":120})",
       with([](Settings& s) {
         // Options missing from the file keep their defaults, so show_ping stays true here.
         s.show_fps = true;
         s.vsync = true;
         s.show_speech = false;
         s.key_repeat_ms = 120;
       })},
      {"members in any order, whitespace around",
       " \r\n\t{\"key_repeat_ms\": 300, \"version\": 1}\n ",
       with([](Settings& s) { s.key_repeat_ms = 300; })},
      {"repeat below the range", R"({"version":1,"key_repeat_ms":10})",
       with([](Settings& s) { s.key_repeat_ms = 50; })},
      {"repeat 0", R"({"version":1,"key_repeat_ms":0})",
       with([](Settings& s) { s.key_repeat_ms = 50; })},
      {"repeat above the range", R"({"version":1,"key_repeat_ms":9999})",
       with([](Settings& s) { s.key_repeat_ms = 500; })},
      {"unknown member",
       R"({"version":1,"theme":{"name":"dark","a":[1,2]},"show_ping":false,"Show_FPS":true})",
       with([](Settings& s) { s.show_ping = false; })},
      {"repeat beyond 16 bits", R"({"version":1,"key_repeat_ms":70000})", Settings{},
       "settings: ignoring", "malformed: "},
      {"negative repeat", R"({"version":1,"key_repeat_ms":-5})", Settings{}, "settings: ignoring",
       "malformed: "},
      {"fractional repeat", R"({"version":1,"key_repeat_ms":200.5})", Settings{},
       "settings: ignoring", "malformed: "},
      {"flag as a number", R"({"version":1,"show_fps":1})", Settings{}, "settings: ignoring",
       "malformed: "},
      {"flag as a string", R"({"version":1,"show_fps":"true"})", Settings{}, "settings: ignoring",
       "malformed: "},
      {"flag as null", R"({"version":1,"show_fps":null})", Settings{}, "settings: ignoring",
       "malformed: "},
      {"repeated option", R"({"version":1,"show_ping":false,"show_ping":false})", Settings{},
       "settings: ignoring", "malformed: duplicate field `show_ping`"},
      {"no version", R"({"show_fps":true})", Settings{}, "settings: ignoring",
       "malformed: missing field `version`"},
      {"version beyond 32 bits", R"({"version":4294967296})", Settings{}, "settings: ignoring",
       "malformed: "},
      {"newer version", R"({"version":2,"show_fps":true})", Settings{}, "settings: ignoring",
       "version 2, and this client reads version 1"},
      {"not an object", "[1, 2]", Settings{}, "settings: ignoring", "expected struct SettingsFile"},
      {"empty", "", Settings{}, "settings: ignoring", "malformed: "},
      {"byte-order mark", "\xEF\xBB\xBF{\"version\":1}", Settings{}, "settings: ignoring",
       "malformed: "},
      {"text before the object", "x{\"version\":1}", Settings{}, "settings: ignoring",
       "malformed: "},
      {"text after the object", "{\"version\":1} x", Settings{}, "settings: ignoring",
       "malformed: "},
      {"not UTF-8", "{\"version\":1,\"theme\":\"\xFF\"}", Settings{}, "settings: cannot read", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    const auto path = dir / "settings.json";
    // Without a text no file is created, and a missing file is a normal start that logs nothing.
    if (c.text) write_file(path, *c.text);
    support::LogCapture logs;

    const auto loaded = read_settings(path);

    EXPECT_EQ(loaded.settings, c.expected);
    const auto warnings = logs.texts(kTarget, spdlog::level::warn);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << logs.all();
      // A clamped value or an unknown member still counts as a file that was taken, so it will not
      // be moved aside later.
      EXPECT_FALSE(loaded.file_not_taken);
    } else {
      ASSERT_EQ(warnings.size(), 1U) << logs.all();
      // The path stands in quotes between the warning's start and its reason, so the player can
      // tell which file is meant.
      EXPECT_TRUE(warnings[0].starts_with(c.warning + " \"" + path.string() + "\": "))
          << warnings[0];
      EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
      EXPECT_TRUE(loaded.file_not_taken);
    }
  }
}

// A folder cannot be read either, but unlike a file that is not UTF-8 it does not set the flag, so
// a later write has no cause to rename it.
TEST(SettingsFile, AFolderInThePlaceOfTheFileIsNeverMovedAside) {
  support::TempDir dir;
  std::filesystem::create_directory(dir / "settings.json");
  support::LogCapture logs;

  const auto loaded = read_settings(dir / "settings.json");

  EXPECT_EQ(loaded.settings, Settings{});
  EXPECT_FALSE(loaded.file_not_taken);
  const auto warnings = logs.texts(kTarget, spdlog::level::warn);
  ASSERT_EQ(warnings.size(), 1U) << logs.all();
  EXPECT_TRUE(warnings[0].starts_with("settings: cannot read ")) << warnings[0];
}

/// An app with the settings' plugin reading the file in `dir`.
struct SettingsApp {
  engine::testing::TestApp app;
  // The path and the window go in before the plugin, which works with both. After the one step the
  // settings are loaded and the first frame's systems have run.
  explicit SettingsApp(const std::filesystem::path& file) {
    app.insert_resource(SettingsPath{file});
    app.insert_resource(engine::PrimaryWindow{});
    app.app().add_plugins(SettingsPlugin{});
    app.step();
  }
  // Makes all edits of one call within a single frame and then steps once, so the caller can look
  // at the file right away.
  void change(auto edit) {
    edit(app.world().res_mut<Settings>().edit());
    app.step();
  }
};

struct KeepCase {
  const char* name;
  std::optional<std::string> text;
  /// The file is moved aside before the first write.
  bool kept_aside;
};

TEST(SettingsFile, IsWrittenOnlyWhenItsTextChangesAndAnUntakenFileIsKeptAside) {
  // Only files whose content was refused are kept aside. An out-of-range repeat was accepted and
  // clamped, so its file is simply overwritten, while a newer version's file is saved because its
  // options would be lost.
  const KeepCase cases[] = {
      {"no file", std::nullopt, false},
      {"valid, only the version", R"({"version": 1})", false},
      {"out-of-range repeat", R"({"version":1,"key_repeat_ms":9999})", false},
      {"unknown member", R"({"version":1,"theme":"dark"})", false},
      {"newer version", R"({"version":2,"show_fps":true})", true},
      {"malformed", R"({"version":1,"show_fps":"yes"})", true},
      {"unreadable (not UTF-8)", "{\"version\":1,\"x\":\"\xC3\x28\"}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    support::TempDir dir;
    const auto path = dir / "settings.json";
    if (c.text) write_file(path, *c.text);
    support::LogCapture logs;
    // Reads the file, so the capture above has to exist already.
    SettingsApp app(path);

    // Starting never writes, whatever was found.
    EXPECT_EQ(std::filesystem::exists(path), c.text.has_value());
    if (c.text) {
      EXPECT_EQ(read_file(path), *c.text);
    }

    // A change and its undoing within one frame write nothing.
    app.change([](Settings& s) {
      // The settings are touched but end up equal. The file may still differ from their written
      // form, such as 9999 on disk against 500 in memory, and even that must not cause a write.
      s.show_fps = !s.show_fps;
      s.show_fps = !s.show_fps;
    });
    EXPECT_EQ(std::filesystem::exists(path), c.text.has_value());
    if (c.text) {
      EXPECT_EQ(read_file(path), *c.text);
    }
    // Moving a refused file aside waits for the first real write; until then it stays in its
    // place.
    EXPECT_FALSE(std::filesystem::exists(set_aside_path(path)));

    app.change([](Settings& s) { s.show_names = false; });
    const auto expected = app.app.world().res<Settings>();
    // The file now holds every option. In the newer-version row show_fps is written as false,
    // since the refused file's true was never taken over.
    EXPECT_EQ(read_file(path), serialize(expected));
    // A finished write must not leave its temporary file in the folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.tmp"));
    if (c.kept_aside) {
      EXPECT_EQ(read_file(set_aside_path(path)), *c.text);
      EXPECT_NE(logs.all().find("kept the file that could not be read as"), std::string::npos)
          << logs.all();
    } else {
      EXPECT_FALSE(std::filesystem::exists(set_aside_path(path)));
    }

    // The next change replaces the file; the kept one stays as it was.
    app.change([](Settings& s) { s.key_repeat_ms = 350; });
    EXPECT_EQ(read_file(path), serialize(app.app.world().res<Settings>()));
    // The file replaced this time is the client's own. Moving it aside as well would overwrite the
    // player's original with it.
    if (c.kept_aside) {
      EXPECT_EQ(read_file(set_aside_path(path)), *c.text);
    }
  }
}

TEST(SettingsFile, AFailedWriteKeepsTheSettingsAndIsTriedAgainAtTheNextChange) {
  support::TempDir dir;
  // A folder with the file's name makes both the read at the start and every later write fail.
  std::filesystem::create_directory(dir / "settings.json");
  support::LogCapture logs;
  SettingsApp app(dir / "settings.json");

  app.change([](Settings& s) { s.show_ping = false; });
  app.change([](Settings& s) { s.show_names = false; });

  // The failed write must not roll back the change in memory.
  EXPECT_FALSE(app.app.world().res<Settings>().show_ping);
  const auto warnings = logs.texts(kTarget, spdlog::level::warn);
  // The first warning comes from reading at the start, the other two from one failed write per
  // change. A writer that gave up after the first failure would leave only two.
  ASSERT_EQ(warnings.size(), 3U) << logs.all();
  EXPECT_TRUE(warnings[1].starts_with("settings: failed to write ")) << warnings[1];
  EXPECT_TRUE(warnings[2].starts_with("settings: failed to write ")) << warnings[2];
  EXPECT_TRUE(std::filesystem::is_directory(dir / "settings.json"));
}

TEST(SettingsFile, VerticalSyncFollowsItsOption) {
  support::TempDir dir;
  SettingsApp app(dir / "settings.json");
  auto& world = app.app.world();
  // The first frame applies the stored option (off).
  EXPECT_EQ(world.res<engine::PrimaryWindow>().present_mode, engine::PresentMode::AutoNoVsync);

  // One frame is enough for the window to take over the new mode; no restart is needed.
  app.change([](Settings& s) { s.vsync = true; });
  EXPECT_EQ(world.res<engine::PrimaryWindow>().present_mode, engine::PresentMode::AutoVsync);
}

TEST(SettingsFile, AnAppsOwnSettingsAreKept) {
  support::TempDir dir;
  write_file(dir / "settings.json", R"({"version":1,"show_fps":true})");
  engine::testing::TestApp app;
  app.insert_resource(SettingsPath{dir / "settings.json"});
  // Inserted before the plugin, so these settings win as a whole: the file's show_fps is not
  // merged into them.
  app.insert_resource(with([](Settings& s) { s.show_speech = false; }));
  app.app().add_plugins(SettingsPlugin{});
  app.step();

  EXPECT_EQ(app.world().res<Settings>(), with([](Settings& s) { s.show_speech = false; }));
  // The app's settings differ from the file from the start, but without a change nothing is
  // written over it.
  EXPECT_EQ(read_file(dir / "settings.json"), R"({"version":1,"show_fps":true})");
}

}  // namespace
