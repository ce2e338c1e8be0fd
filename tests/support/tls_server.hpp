// A real TLS server on the loopback interface for network tests: it listens
// on an ephemeral port, accepts connections on a thread, runs the handshake
// with a certificate of the test PKI and hands each connection, on a thread
// of its own, to the test's handler. Destruction stops it and wakes every
// handler still blocked on its socket.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/test_pki.hpp"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace support {

/// The server's side of one accepted connection, after its handshake.
class ServerConnection {
 public:
  ServerConnection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}

  /// Up to `buffer.size()` bytes; 0 once the client closed or on an error.
  std::size_t read_some(std::span<std::uint8_t> buffer);
  /// Exactly `buffer.size()` bytes, or false.
  bool read_exact(std::span<std::uint8_t> buffer);
  bool write_all(std::span<const std::uint8_t> data);
  bool write_all(std::string_view text);
  /// Sends the TLS close-notify alert, then closes the socket.
  void close_notify();
  /// Closes the TCP connection without a close-notify.
  void close_abruptly();
  /// Waits, reading nothing, until the client has closed the connection or
  /// the server is shutting down. Unread bytes stay in the socket's buffer.
  void wait_until_closed();
  /// The server name the client sent (SNI); empty when it sent none.
  std::string server_name() const;

 private:
  int fd_;
  SSL* ssl_;
};

struct TlsServerOptions {
  /// The certificate the server shows; the localhost one when null.
  const TestIdentity* identity = nullptr;
  /// TLS1_2_VERSION, TLS1_3_VERSION, ...
  int min_version = 0x0304;
  int max_version = 0x0304;
  /// Listen on ::1 instead of 127.0.0.1.
  bool ipv6 = false;
  /// Close every accepted connection before any TLS byte is exchanged.
  bool close_before_handshake = false;
  /// Keep every accepted connection open without a TLS byte exchanged,
  /// reading nothing, until the client closes it.
  bool silent_before_handshake = false;
};

class TlsTestServer {
 public:
  using Handler = std::function<void(ServerConnection&)>;

  explicit TlsTestServer(Handler handler, TlsServerOptions options = {});
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  std::uint16_t port() const { return port_; }
  /// "host:port" for this server's port.
  std::string address(std::string_view host) const;
  /// TCP connections accepted so far.
  int connections() const { return connections_.load(); }
  /// Handshakes that completed so far.
  int handshakes() const { return handshakes_.load(); }

 private:
  void accept_loop();
  void serve(int fd);

  Handler handler_;
  bool close_before_handshake_ = false;
  bool silent_before_handshake_ = false;
  SSL_CTX* ctx_ = nullptr;
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> handshakes_{0};
  std::mutex mutex_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace support
