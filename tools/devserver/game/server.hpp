// The game server's network side: TLS 1.3 only, on 127.0.0.1, with the
// development certificate. Each connection gets its own thread, which reads
// frames, hands them to its Session, writes what the session answers and
// keeps the session's clocks (wolves, timed script steps).
#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "tools/devserver/accounts.hpp"
#include "tools/devserver/net/listener.hpp"
#include "tools/devserver/pki.hpp"
#include "tools/devserver/script.hpp"
#include "tools/devserver/transcript.hpp"

typedef struct ssl_ctx_st SSL_CTX;

namespace devserver::game {

class GameServer {
 public:
  /// Listens on 127.0.0.1:`port` (0: any free port). The references must outlive the server.
  static std::expected<std::unique_ptr<GameServer>, std::string> start(
      std::uint16_t port, const pki::Identity& identity, accounts::Accounts& accounts,
      const script::Script& script, Transcript& transcript);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  std::uint16_t port() const { return listener_->port(); }
  /// Ends every session (without close-notify) and stops listening. Idempotent.
  void stop();

 private:
  GameServer(SSL_CTX* tls, accounts::Accounts& accounts, const script::Script& script,
             Transcript& transcript);
  void serve(int fd, const net::StopSignal& stop);

  SSL_CTX* tls_;
  accounts::Accounts& accounts_;
  const script::Script& script_;
  Transcript& transcript_;
  std::atomic<int> sessions_{0};
  std::unique_ptr<net::Listener> listener_;
};

}  // namespace devserver::game
