// The whole client as a benchmark runs it: assets read from the source tree,
// its files kept under a fresh home of the benchmark's own (never the
// user's), a web site and a game server that go nowhere, and a manual clock
// that the benchmark advances frame by frame.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include <engine/app/app.hpp>
#include <engine/time/clock.hpp>

#include "client_app.hpp"
#include "config.hpp"
#include "game_ui/settings/persistence.hpp"

namespace offline_client {

/// Empties `name` under the temporary folder and makes it HOME and the XDG
/// folders of this process; the working folder becomes the source tree.
inline std::filesystem::path fresh_home(const char* name) {
  std::filesystem::current_path(VELMORAN_SOURCE_DIR);
  const auto home = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  return home;
}

/// Builds the windowed client into `app`, its log and settings under
/// `home`, and gives it a manual clock, which is returned.
inline engine::ManualClock* build(engine::App& app, const std::filesystem::path& home) {
  config::ClientConfig settings;
  // The version check, and any link, go nowhere.
  settings.site_url = "http://127.0.0.1:1";
  settings.server_address = "127.0.0.1:1";
  app.world().insert_resource(std::move(settings));
  app.world().insert_resource(game_ui::settings::persistence::SettingsPath{home / "settings.json"});
  client_app::build_client_app(app, {.windowed = true, .log_folder = home});
  auto clock = std::make_unique<engine::ManualClock>();
  auto* manual = clock.get();
  app.set_clock(std::move(clock));
  return manual;
}

}  // namespace offline_client
