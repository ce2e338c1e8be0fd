// The web site's network side: plain HTTP/1.1 on 127.0.0.1, one thread per
// connection, each request answered by the API. Idle connections are closed
// after a while, so a forgotten keep-alive connection does not hold a thread.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "tools/devserver/accounts.hpp"
#include "tools/devserver/net/listener.hpp"
#include "tools/devserver/web/api.hpp"

namespace devserver::web {

/// How long a connection may stay silent between or inside requests.
inline constexpr int kIdleMs = 30'000;

class WebServer {
 public:
  /// Listens on 127.0.0.1:`port` (0: any free port). `accounts` must outlive the server.
  static std::expected<std::unique_ptr<WebServer>, std::string> start(std::uint16_t port,
                                                                      accounts::Accounts& accounts,
                                                                      bool outdated);
  std::uint16_t port() const { return listener_->port(); }
  /// "http://127.0.0.1:<port>": the client's site address.
  std::string site_url() const;
  void stop() { listener_->stop(); }

 private:
  explicit WebServer(accounts::Accounts& accounts) : accounts_(accounts) {}

  accounts::Accounts& accounts_;
  ApiOptions options_;
  std::unique_ptr<net::Listener> listener_;
};

}  // namespace devserver::web
