/*
 * Puts the client together in one pass over the app: frame timing and the log file, then window or
 * bare input, assets, transforms and UI, the renderer when windowed, the camera systems, the game
 * state and the client's plugins. Systems are only registered here and run later, from the app's
 * schedules. The windowed option decides about window and renderer alone; the client's plugins are
 * the same either way.
 */
#include "client_app.hpp"

#include <cstdlib>
#include <utility>

#include <engine/app/condition.hpp>
#include <engine/assets/plugin.hpp>
#include <engine/render/plugin.hpp>
#include <engine/render/ui_pass.hpp>
#include <engine/state/state.hpp>
#include <engine/time/frame_diagnostics.hpp>
#include <engine/time/time.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/window/plugin.hpp>
#include <text_outline/plugin.hpp>

#include "agent/plugin.hpp"
#include "camera.hpp"
#include "core/asset_loading.hpp"
#include "core/game_state.hpp"
#include "core/plugin.hpp"
#include "game_ui/plugin.hpp"
#include "items/plugin.hpp"
#include "logging.hpp"
#include "map/plugin.hpp"
#include "network/plugin.hpp"
#include "overlay.hpp"
#include "player/plugin.hpp"

namespace client_app {

namespace {

constexpr std::string_view kTarget = "client_app";

void log_login_screen(engine::World&) { logging::logger(kTarget)->info("login screen reached"); }

}  // namespace

engine::WindowSettings window_settings() {
  engine::WindowSettings settings;
  settings.title = "Velmoran";
  settings.app_name = "velmoran";
  settings.width = 1280;
  settings.height = 720;
  settings.scale_factor_override = std::nullopt;
  settings.min_width = 668;
  settings.min_height = 405;
  settings.resizable = true;
  settings.present_mode = engine::PresentMode::AutoNoVsync;
  return settings;
}

ClientOptions options_from_environment() {
  ClientOptions options;
  // getenv returns null for an unset name, so the null test must come before the first character
  // is read.
  if (const char* path = std::getenv(kScreenshotEnvVar); path != nullptr && *path != '\0')
    options.periodic_screenshot = path;
  return options;
}

void record_frame_time(engine::World& world) {
  // The length is taken from Time as it stands in PreUpdate. An app without the diagnostics
  // resource simply records nothing.
  const auto delta = world.res<engine::Time>().delta();
  if (auto diagnostics = world.resource_mut<engine::FrameTimeDiagnostics>())
    diagnostics.edit().record(delta);
}

void build_client_app(engine::App& app, const ClientOptions& options,
                      const std::optional<engine::WindowSettings>& window) {
  app.insert_resource(engine::FrameTimeDiagnostics(kFrameTimeHistory));
  app.add_systems(engine::PreUpdate, engine::system<&record_frame_time>());

  // The log file comes first: every later step may log, and a fatal error
  // while building must reach the file.
  if (options.log_folder) {
    logging::file_layer_in(*options.log_folder);
  } else {
    logging::file_layer();
  }

  if (options.windowed) {
    // A caller's window replaces window_settings() whole; the two are not merged, so it must bring
    // its own minimum size.
    app.add_plugins(engine::WindowPlugin(window.value_or(window_settings())));
  } else {
    app.add_plugins(engine::InputPlugin{});
  }
  app.add_plugins(engine::assets::AssetPlugin{}, engine::TransformPlugin{},
                  engine::VisibilityPlugin{}, engine::ui::UiPlugin{});
  if (options.windowed) {
    engine::render::RenderPlugin render;
    // The path must be set before the plugin is moved into the app. A headless client ignores it.
    render.periodic_screenshot = options.periodic_screenshot;
    app.add_plugins(std::move(render), engine::render::UiRenderPlugin{});
  }

  // Registered outside the windowed branches, so a headless client has its cameras and their
  // images too.
  app.add_systems(engine::Startup, engine::system<&camera::spawn_ui_camera>(),
                  engine::system<&camera::spawn_game_camera>());

  // Before the plugins: the login phase is a sub-state of it.
  app.init_state(core::GameState::LoadingAssets);
  // The client's plugins, in their fixed order of registration.
  app.add_plugins(text_outline::TextOutlinePlugin{}, core::CorePlugin{}, agent::AgentPlugin{},
                  map::MapPlugin{}, game_ui::GameUiPlugin{}, items::ItemsPlugin{},
                  player::PlayerPlugin{}, network::NetworkPlugin{}, overlay::OverlayPlugin{});

  // Loading ends by removing it, so it must exist before the first frame.
  app.init_resource<core::assets::GameAssetsLoaded>();
  // Runs on every entry to the state, so coming back to the login screen logs the line again.
  app.add_systems(engine::OnEnter(core::GameState::LoginScreen),
                  engine::system<&log_login_screen>());
}

}  // namespace client_app
