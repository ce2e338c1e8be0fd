/*
 * Ties the connection's life to the app's schedules. Entering `Connecting` runs `connect`, which
 * triggers `Connect`; its observer `on_connect` starts the connection task and queues the
 * insertion of `ConnectionState`. From then on `receive_messages` runs in `Update` and turns the
 * server's messages into events, until that resource is removed by a cleanup observer or on
 * leaving `InGame`.
 */
#include "network/plugin.hpp"

#include "config.hpp"
#include "core/game_state.hpp"
#include "core/session.hpp"
#include "network/events.hpp"
#include "network/login_systems.hpp"
#include "network/session.hpp"
#include "network/systems.hpp"
#include "network/version_systems.hpp"

namespace network {

void NetworkPlugin::build(engine::App& app) {
  using core::GameState;
  using engine::OnEnter;
  using engine::OnExit;
  using engine::Startup;
  using engine::Update;

  // The systems read the addresses and the extra trust from this copy; one
  // inserted before the plugin is built (another deployment's, say) stands.
  if (!app.world().has_resource<config::ClientConfig>()) app.insert_resource(*config::CONFIG);
  // As with the configuration, a `VersionCheck` that is already in the app is kept rather than
  // reset to its default.
  if (!app.world().has_resource<version::VersionCheck>())
    app.insert_resource(version::VersionCheck{});
  app.add_observer<version::CheckVersion>(version::on_check_version);
  app.add_systems(Startup, engine::system<version::start_version_check>());
  app.add_systems(Update, engine::system<version::poll_version_check>().run_if(
                              engine::resource_exists<version::VersionCheckTask>()));

  app.add_observer<systems::Connect>(systems::on_connect);
  app.add_observer<systems::SendMessage>(systems::on_send_message);
  app.add_observer<events::LoginError>(systems::on_login_error_cleanup);
  app.add_observer<events::ConnectionLost>(systems::on_connection_lost_cleanup);
  app.add_observer<events::ClientOutdated>(systems::on_client_outdated);
  app.add_observer<systems::RequestLogout>(systems::on_request_logout);
  // Token and character requests arrive as events here; the two pool systems below are polled only
  // on the login screen.
  app.add_observer<login::FetchCharacters>(login::on_fetch_characters);
  app.add_observer<login::GenerateLoginToken>(login::on_generate_game_token);

  app.add_systems(Update, engine::system<systems::receive_messages>()
                              .in_set(ReceiveMessages{})
                              .run_if(engine::resource_exists<systems::ConnectionState>()));
  // Ticks the logout timer, so it has work only while a request is pending.
  app.add_systems(Update, engine::system<systems::expire_logout_request>().run_if(
                              engine::resource_exists<systems::LogoutRequested>()));
  app.add_systems(Update, engine::group(engine::system<login::pool_login_task>(),
                                        engine::system<login::pool_generate_game_token>())
                              .run_if(engine::in_state(GameState::LoginScreen)));
  app.add_systems(OnEnter(GameState::Connecting), engine::system<systems::connect>());
  // Membership in `SessionCleanup` lets other code order itself against this removal.
  app.add_systems(OnExit(GameState::InGame), engine::system<session::cleanup_session>().in_set(
                                                 core::session::SessionCleanup{}));
}

}  // namespace network
