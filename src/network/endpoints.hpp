// Where the game link and the web requests go when that is not where the
// client configuration says. The program never inserts these resources: it
// always takes the configured addresses. Tests insert them to aim the client
// at peers on the loopback interface, trusted through their own authority.
#pragma once

#include <optional>
#include <string>

#include "network/https.hpp"

namespace network {

/// The game server to connect to instead of the configured one.
struct GameServerEndpoint {
  /// host:port, as the configuration's `server_address`.
  std::string server_address;
  /// PEM file of further trusted roots, as the configuration's `extra_ca`.
  std::optional<std::string> extra_ca;
};

/// The web site to ask instead of the configured one.
struct WebSiteEndpoint {
  /// Base address, as the configuration's `site_url`.
  std::string site_url;
  https::ClientOptions options;
};

}  // namespace network
