// The client as it starts: its options come from the settings file in the
// player's data folder, and the readers of the options follow them from the
// first frame.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game_ui/settings/state.hpp"
#include "player/keyboard.hpp"
#include "src/headless_client.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(ClientSettings, TheStoredOptionsAreInEffectFromTheFirstFrame) {
  support::TempDir home;
  const char* old = std::getenv("HOME");
  const std::optional<std::string> old_home = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("HOME", home.path().c_str(), 1);
  std::filesystem::create_directories(home / ".local/share/Velmoran");
  support::write_file(home / ".local/share/Velmoran/settings.json",
                      R"({"version": 1, "show_speech": false, "key_repeat_ms": 120})");
  {
    // The client as it is built for the player, not the tests' headless one,
    // which keeps its settings file in a folder of its own.
    support::TempDir log_folder;
    engine::testing::TestApp t;
    test_support::set_up_client(t).no_web_site().whole_client(log_folder.path()).first_frame();

    game_ui::settings::state::Settings expected;
    expected.show_speech = false;
    expected.key_repeat_ms = 120;
    EXPECT_EQ(t.world().res<game_ui::settings::state::Settings>(), expected);
    EXPECT_EQ(t.world().res<player::keyboard::KeyRepeatState>().timer.duration(),
              std::chrono::milliseconds(120));
    client_tests::finish_version_check(t);
  }
  if (old_home) ::setenv("HOME", old_home->c_str(), 1);
}

}  // namespace
