/*
 * Opens the listener first, since site_url() needs its bound port, then fills the options and only
 * after that starts serving connections through serve_connection and handle_request.
 */
#include "tools/devserver/web/server.hpp"

#include <fmt/format.h>

namespace devserver::web {

std::expected<std::unique_ptr<WebServer>, std::string> WebServer::start(
    std::uint16_t port, accounts::Accounts& accounts, bool outdated) {
  std::unique_ptr<WebServer> server(new WebServer(accounts));
  auto listener = net::Listener::open(port);
  if (!listener) return std::unexpected("web site: " + listener.error());
  server->listener_ = std::move(*listener);
  // Complete before the first connection is accepted; the handlers only read it.
  server->options_ = ApiOptions{outdated, server->site_url() + "/download"};
  // Captures the heap object's address, which stays the same when the returned unique_ptr is
  // moved; the server must therefore outlive its connection handlers.
  server->listener_->serve([raw = server.get()](int fd, const net::StopSignal& stop) {
    serve_connection(
        fd, stop,
        [raw](const Request& r) { return handle_request(r, raw->accounts_, raw->options_); },
        kIdleMs);
  });
  return server;
}

std::string WebServer::site_url() const { return fmt::format("http://127.0.0.1:{}", port()); }

}  // namespace devserver::web
