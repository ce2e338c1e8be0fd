// The client's features for the test app, on top of the engine's:
// `set_up_client(t)` chains them with the engine's in the order written.
// A test's client never reads or writes the player's own settings file and
// sends its web requests only where the test says.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include <engine/assets/plugin.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/window/plugin.hpp>

#include "client_app.hpp"
#include "config.hpp"
#include "core/game_state.hpp"
#include "game_ui/plugin.hpp"
#include "game_ui/settings/persistence.hpp"
#include "support/test_app.hpp"

namespace test_support {

class ClientAppBuilder : public BasicAppBuilder<ClientAppBuilder> {
 public:
  using BasicAppBuilder::BasicAppBuilder;

  /// The settings file in `folder` instead of the player's own.
  ClientAppBuilder& settings_in(const std::filesystem::path& folder) {
    return resource(game_ui::settings::persistence::SettingsPath{folder / "settings.json"});
  }
  /// The web site (version check, sign-in) at `url`.
  ClientAppBuilder& web_site(std::string url) {
    config::ClientConfig settings;
    settings.site_url = std::move(url);
    return resource(std::move(settings));
  }
  /// The web site aimed at a loopback port nothing listens on: no request
  /// ever leaves the machine.
  ClientAppBuilder& no_web_site() { return web_site("http://127.0.0.1:1"); }
  /// The game's interface as the client runs it: input, assets from the
  /// repository's asset folder, the UI tree and the game's UI plugin.
  ClientAppBuilder& game_ui() {
    return plugins(engine::InputPlugin{}, engine::assets::AssetPlugin{}, engine::ui::UiPlugin{},
                   game_ui::GameUiPlugin{});
  }
  /// The whole client without a window or a renderer, logging into
  /// `log_folder`.
  ClientAppBuilder& whole_client(const std::filesystem::path& log_folder) {
    client_app::build_client_app(app().app(), {.windowed = false, .log_folder = log_folder});
    return *this;
  }
  /// The whole client drawing into its window (the player's window unless
  /// `window` is given), logging into `log_folder`.
  ClientAppBuilder& whole_client_in_window(
      const std::filesystem::path& log_folder,
      const std::optional<engine::WindowSettings>& window = std::nullopt) {
    client_app::build_client_app(app().app(), {.windowed = true, .log_folder = log_folder}, window);
    return *this;
  }
};

/// Sets up `t` with the client's features and the engine's.
inline ClientAppBuilder set_up_client(engine::testing::TestApp& t) { return ClientAppBuilder(t); }

/// The engine's helpers and the game's moves, for a fixture owning `t`.
template <class Self>
class GameHelpers : public AppHelpers<Self> {
 public:
  /// Back to the login screen, running the frame that leaves the game.
  void leave_game() { this->enter(core::GameState::LoginScreen); }
  /// Into the game again, running the frame that enters it.
  void enter_game() { this->enter(core::GameState::InGame); }
};

}  // namespace test_support
