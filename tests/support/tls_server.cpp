/*
 * Runs a blocking TLS server on a loopback port chosen by the system, with one acceptor thread and
 * one worker thread per connection. A worker does the handshake, passes a ServerConnection to the
 * test's handler, then frees the TLS state and closes the socket. mutex_ guards the list of open
 * sockets, through which the destructor wakes blocked workers. Shutdown keeps a fixed order: stop
 * the acceptor, shut down the open sockets, join the workers, free the context.
 */
#include "support/tls_server.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace support {

// Returns as soon as some bytes are there; 0 stands for a closed connection and for an error
// alike.
std::size_t ServerConnection::read_some(std::span<std::uint8_t> buffer) {
  ERR_clear_error();
  std::size_t got = 0;
  return SSL_read_ex(ssl_, buffer.data(), buffer.size(), &got) == 1 ? got : 0;
}

// Loops because one read may give only a part: for 10 bytes arriving as 4 and 6, the span shrinks
// to 6, then to 0. On false, bytes already read stay in the buffer.
bool ServerConnection::read_exact(std::span<std::uint8_t> buffer) {
  while (!buffer.empty()) {
    const std::size_t got = read_some(buffer);
    if (got == 0) return false;
    buffer = buffer.subspan(got);
  }
  return true;
}

bool ServerConnection::write_all(std::span<const std::uint8_t> data) {
  ERR_clear_error();
  std::size_t written = 0;
  // An empty write succeeds without touching the connection. Partial writes are off by default in
  // OpenSSL, so on this blocking socket 1 means all of data was written.
  return data.empty() || SSL_write_ex(ssl_, data.data(), data.size(), &written) == 1;
}

bool ServerConnection::write_all(std::string_view text) {
  return write_all(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Sends the TLS close alert before shutting the socket down, so the client sees an orderly end,
// which close_abruptly denies it. In both, the descriptor stays open for serve to close.
void ServerConnection::close_notify() {
  ERR_clear_error();
  SSL_shutdown(ssl_);
  ::shutdown(fd_, SHUT_RDWR);
}

void ServerConnection::close_abruptly() { ::shutdown(fd_, SHUT_RDWR); }

namespace {

// Only the peer's hang-up (or the server's own shutdown of the socket) ends
// the wait: pending data does not wake it.
void wait_for_hangup(int fd) {
  pollfd pfd{fd, POLLRDHUP, 0};
  while (::poll(&pfd, 1, -1) < 0 && errno == EINTR) {}
}

}  // namespace

void ServerConnection::wait_until_closed() { wait_for_hangup(fd_); }

std::string ServerConnection::server_name() const {
  const char* name = SSL_get_servername(ssl_, TLSEXT_NAMETYPE_host_name);
  return name != nullptr ? name : "";
}

TlsTestServer::TlsTestServer(Handler handler, TlsServerOptions options)
    : handler_(std::move(handler)),
      close_before_handshake_(options.close_before_handshake),
      silent_before_handshake_(options.silent_before_handshake) {
  const TestIdentity& identity =
      options.identity != nullptr ? *options.identity : TestPki::instance().localhost();
  ctx_ = SSL_CTX_new(TLS_server_method());
  if (ctx_ == nullptr || SSL_CTX_use_certificate(ctx_, identity.certificate) != 1 ||
      SSL_CTX_use_PrivateKey(ctx_, identity.key) != 1 ||
      SSL_CTX_set_min_proto_version(ctx_, options.min_version) != 1 ||
      SSL_CTX_set_max_proto_version(ctx_, options.max_version) != 1) {
    throw std::runtime_error("test TLS server: bad configuration");
  }

  listen_fd_ = ::socket(options.ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Zeroed, so the port is 0 and bind picks a free one; getsockname then writes the real address
  // back here for port_.
  sockaddr_storage storage{};
  socklen_t size = 0;
  if (options.ipv6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_addr = in6addr_loopback;
    size = sizeof *v6;
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size = sizeof *v4;
  }
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&storage), size) < 0 ||
      ::listen(listen_fd_, 16) < 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&storage), &size) < 0) {
    ::close(listen_fd_);
    SSL_CTX_free(ctx_);
    throw std::runtime_error("test TLS server: cannot listen on the loopback interface");
  }
  port_ = ntohs(options.ipv6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                             : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  // Started last, since the loop uses the socket at once and its workers use the context.
  acceptor_ = std::thread([this] { accept_loop(); });
}

TlsTestServer::~TlsTestServer() {
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);  // wakes accept()
  acceptor_.join();
  ::close(listen_fd_);
  {
    // Workers need this mutex to finish, so it is released before the joins.
    std::lock_guard lock(mutex_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);  // wakes handlers blocked in reads
  }
  for (std::thread& worker : workers_) worker.join();
  SSL_CTX_free(ctx_);
}

std::string TlsTestServer::address(std::string_view host) const {
  return fmt::format("{}:{}", host, port_);
}

void TlsTestServer::accept_loop() {
  // A client that leaves early must not kill the test program through
  // SIGPIPE: block it on the server's threads (workers inherit the mask).
  // The client side keeps the default, so its own handling stays tested.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

  while (!stopping_) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call or a client gone before being accepted is no reason to stop; other
      // errors, such as the one after the destructor's shutdown, end the loop.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      break;
    }
    ++connections_;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      break;
    }
    open_fds_.push_back(fd);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void TlsTestServer::serve(int fd) {
  if (close_before_handshake_) ::shutdown(fd, SHUT_RDWR);
  if (silent_before_handshake_) {
    wait_for_hangup(fd);
    std::lock_guard lock(mutex_);
    open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
    ::close(fd);
    return;
  }
  SSL* ssl = SSL_new(ctx_);
  SSL_set_fd(ssl, fd);
  ERR_clear_error();
  if (SSL_accept(ssl) == 1) {
    ++handshakes_;
    ServerConnection connection(fd, ssl);
    try {
      // The connection borrows ssl and fd, which are released below, so a handler must not keep it
      // past this call.
      handler_(connection);
    } catch (...) {
      // A failing handler ends its connection; the test sees that as a peer fault.
    }
  }
  ERR_clear_error();
  SSL_free(ssl);
  std::lock_guard lock(mutex_);
  // The descriptor leaves the list before it is closed, under the lock; otherwise the destructor
  // could shut down a number already reused elsewhere.
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  ::close(fd);
}

}  // namespace support
