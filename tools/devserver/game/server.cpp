#include "tools/devserver/game/server.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "tools/devserver/game/landscape.hpp"
#include "tools/devserver/game/session.hpp"
#include "tools/devserver/log.hpp"

namespace devserver::game {

namespace {

using Clock = std::chrono::steady_clock;

std::string tls_error() {
  const unsigned long code = ERR_get_error();
  if (code == 0) return "connection closed";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// The server's side of one TLS connection over a non-blocking socket; every wait also
// watches the listener's stop signal.
class TlsLink {
 public:
  TlsLink(int fd, SSL* ssl, const net::StopSignal& stop) : fd_(fd), ssl_(ssl), stop_(stop) {}

  bool handshake() {
    for (;;) {
      ERR_clear_error();
      const int r = SSL_accept(ssl_);
      if (r == 1) return true;
      if (!wait_after(r)) return false;
    }
  }

  enum class Read { Data, Nothing, Closed };

  /// Appends the application data that is there already, without waiting.
  Read read_available(std::vector<std::uint8_t>& buffer) {
    std::uint8_t chunk[8192];
    std::size_t got = 0;
    ERR_clear_error();
    if (SSL_read_ex(ssl_, chunk, sizeof chunk, &got) == 1) {
      buffer.insert(buffer.end(), chunk, chunk + got);
      return Read::Data;
    }
    const int error = SSL_get_error(ssl_, 0);
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return Read::Nothing;
    return Read::Closed;
  }

  bool write_all(std::span<const std::uint8_t> data) {
    while (!data.empty()) {
      std::size_t written = 0;
      ERR_clear_error();
      const int r = SSL_write_ex(ssl_, data.data(), data.size(), &written);
      if (r == 1) {
        data = data.subspan(written);
        continue;
      }
      if (!wait_after(r)) return false;
    }
    return true;
  }

  /// Waits up to `timeout_ms` (-1: no limit) for bytes from the peer. False once the
  /// server stops or the wait fails.
  bool wait_readable(int timeout_ms) {
    const net::Wait w = net::wait_for(fd_, POLLIN, stop_, timeout_ms);
    return w == net::Wait::Ready || w == net::Wait::TimedOut;
  }

  /// Sends the close-notify alert; the peer's answer is not waited for.
  void close_notify() {
    for (int attempt = 0; attempt < 2; ++attempt) {
      ERR_clear_error();
      const int r = SSL_shutdown(ssl_);
      if (r >= 0) return;
      if (SSL_get_error(ssl_, r) != SSL_ERROR_WANT_WRITE ||
          net::wait_for(fd_, POLLOUT, stop_, 1000) != net::Wait::Ready) {
        return;
      }
    }
  }

 private:
  // After an operation that did not finish: waits for what it needs, false on a real error.
  bool wait_after(int result) {
    switch (SSL_get_error(ssl_, result)) {
      case SSL_ERROR_WANT_READ: return net::wait_for(fd_, POLLIN, stop_, -1) == net::Wait::Ready;
      case SSL_ERROR_WANT_WRITE: return net::wait_for(fd_, POLLOUT, stop_, -1) == net::Wait::Ready;
      default: return false;
    }
  }

  int fd_;
  SSL* ssl_;
  const net::StopSignal& stop_;
};

// The clocks of one session, started by the login.
struct Clocks {
  std::optional<Clock::time_point> next_wolf_step;
  std::optional<Clock::time_point> next_landscape_change;
  std::optional<Clock::time_point> next_chatter;
  /// The script's timed steps still to come: when, and the step's index.
  std::vector<std::pair<Clock::time_point, std::size_t>> steps;

  void start(const script::Script& script, Clock::time_point now) {
    next_wolf_step = now + kWolfStepInterval;
    next_landscape_change = landscape::next_coin_change(now);
    next_chatter = now + chat::kChatterInterval;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
      if (script.steps[i].trigger.kind == script::Trigger::Kind::After) {
        steps.emplace_back(now + script.steps[i].trigger.delay, i);
      }
    }
    // Equal delays run in the script's order.
    std::ranges::stable_sort(steps, {}, &std::pair<Clock::time_point, std::size_t>::first);
  }

  std::optional<Clock::time_point> next() const {
    std::optional<Clock::time_point> t = next_wolf_step;
    if (next_landscape_change && (!t || *next_landscape_change < *t)) t = next_landscape_change;
    if (next_chatter && (!t || *next_chatter < *t)) t = next_chatter;
    if (!steps.empty() && (!t || steps.front().first < *t)) t = steps.front().first;
    return t;
  }

  /// Milliseconds until the next clock is due (rounded up), or -1 when none runs.
  int wait_ms(Clock::time_point now) const {
    const auto t = next();
    if (!t) return -1;
    if (*t <= now) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*t - now).count());
  }
};

// Runs the session on an established link until either side ends it.
void run_session(TlsLink& link, Session& session, const script::Script& script) {
  Clocks clocks;
  // Writes an output's frames; false once the connection is to end.
  auto deliver = [&](const Output& out) {
    for (const auto& frame : out.frames) {
      if (!link.write_all(frame)) return false;
    }
    if (out.logged_in) clocks.start(script, Clock::now());
    if (out.ending == Ending::Close) link.close_notify();
    return out.ending == Ending::None;
  };

  std::vector<std::uint8_t> buffer;
  for (;;) {
    for (;;) {
      const TlsLink::Read read = link.read_available(buffer);
      if (read == TlsLink::Read::Closed) return;
      if (read == TlsLink::Read::Nothing) break;
    }
    // Every whole frame: a 16-bit little-endian length, then that many bytes.
    std::size_t used = 0;
    while (buffer.size() - used >= 2) {
      const std::size_t length = buffer[used] | static_cast<std::size_t>(buffer[used + 1]) << 8;
      if (buffer.size() - used - 2 < length) break;
      const auto body = std::span(buffer).subspan(used + 2, length);
      used += 2 + length;
      if (!deliver(session.on_frame(body))) return;
    }
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));

    const auto now = Clock::now();
    if (clocks.next_wolf_step && *clocks.next_wolf_step <= now) {
      *clocks.next_wolf_step += kWolfStepInterval;
      if (!deliver(session.on_wolf_step())) return;
    }
    if (clocks.next_landscape_change && *clocks.next_landscape_change <= now) {
      clocks.next_landscape_change = landscape::next_coin_change(now);
      if (!deliver(session.on_landscape_change())) return;
    }
    if (clocks.next_chatter && *clocks.next_chatter <= now) {
      *clocks.next_chatter += chat::kChatterInterval;
      if (!deliver(session.on_chatter())) return;
    }
    while (!clocks.steps.empty() && clocks.steps.front().first <= now) {
      const std::size_t index = clocks.steps.front().second;
      clocks.steps.erase(clocks.steps.begin());
      if (!deliver(session.on_script_step(index))) return;
    }
    // Everything decrypted so far has been read, so the socket tells when more arrives.
    const int timeout = clocks.wait_ms(Clock::now());
    if (timeout != 0 && !link.wait_readable(timeout)) return;
  }
}

}  // namespace

std::expected<std::unique_ptr<GameServer>, std::string> GameServer::start(
    std::uint16_t port, const pki::Identity& identity, accounts::Accounts& accounts,
    const script::Script& script, Transcript& transcript) {
  SSL_CTX* tls = SSL_CTX_new(TLS_server_method());
  // The client speaks TLS 1.3 only; so does this server, so an older client fails early.
  if (tls == nullptr || SSL_CTX_set_min_proto_version(tls, TLS1_3_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(tls, TLS1_3_VERSION) != 1 ||
      SSL_CTX_use_certificate_chain_file(tls, identity.certificate_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls, identity.key_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(tls) != 1) {
    const std::string reason = tls_error();
    SSL_CTX_free(tls);
    return std::unexpected("cannot set up TLS for the game server: " + reason);
  }
  std::unique_ptr<GameServer> server(new GameServer(tls, accounts, script, transcript));
  auto listener = net::Listener::open(port);
  if (!listener) return std::unexpected("game server: " + listener.error());
  server->listener_ = std::move(*listener);
  server->listener_->serve(
      [raw = server.get()](int fd, const net::StopSignal& stop) { raw->serve(fd, stop); });
  return server;
}

GameServer::GameServer(SSL_CTX* tls, accounts::Accounts& accounts, const script::Script& script,
                       Transcript& transcript)
    : tls_(tls), accounts_(accounts), script_(script), transcript_(transcript) {}

GameServer::~GameServer() {
  stop();
  SSL_CTX_free(tls_);
}

void GameServer::stop() {
  if (listener_) listener_->stop();
}

void GameServer::serve(int fd, const net::StopSignal& stop) {
  const int number = ++sessions_;
  const auto log = logger("devserver::game");
  SSL* ssl = SSL_new(tls_);
  if (ssl != nullptr && SSL_set_fd(ssl, fd) == 1) {
    TlsLink link(fd, ssl, stop);
    if (link.handshake()) {
      log->info("session #{}: connected", number);
      Session session(number, accounts_, script_, transcript_);
      run_session(link, session, script_);
      log->info("session #{}: ended", number);
    } else if (!stop.stopped()) {
      log->info("session #{}: TLS handshake failed: {}", number, tls_error());
    }
  }
  SSL_free(ssl);
  ::close(fd);
}

}  // namespace devserver::game
