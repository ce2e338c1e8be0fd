// A blocking TLS client stream over a TCP socket: the game link's transport.
// The socket is non-blocking underneath and every wait is a poll() on it, so
// a caller can bound a read with a timeout or watch the socket itself while
// it also waits on other things. Dropping the stream closes the socket
// without a TLS close-notify. One thread at a time may use a stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include <fmt/format.h>

typedef struct ssl_st SSL;

namespace network::tls {

/// Why a read, write or handshake on the stream failed.
struct StreamError {
  enum class Kind {
    /// The wait allowed by the caller ended before anything arrived.
    TimedOut,
    /// The peer closed the TCP connection without a TLS close-notify.
    UnexpectedEof,
    /// A socket or TLS error; the message tells which.
    Failed,
  };
  Kind kind;
  std::string message;
};

/// An established TLS connection. Move-only; the destructor closes it.
class TlsStream {
 public:
  /// Runs the client handshake of `ssl` (already configured with its server
  /// name checks) over the connected socket `fd`. Takes ownership of both,
  /// also on failure. A peer that closes during the handshake gives
  /// "tls handshake eof"; one that has not finished it within `timeout`
  /// (when given) gives `TimedOut`.
  static std::expected<TlsStream, StreamError> handshake(
      int fd, SSL* ssl, std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  TlsStream(TlsStream&& other) noexcept;
  TlsStream& operator=(TlsStream&& other) noexcept;
  TlsStream(const TlsStream&) = delete;
  TlsStream& operator=(const TlsStream&) = delete;
  ~TlsStream();

  /// Reads up to `buffer.size()` bytes of application data. Returns 0 once the
  /// peer has ended the TLS stream cleanly (close-notify). Waits at most
  /// `timeout` for data when given (zero: only what is there already),
  /// otherwise as long as it takes.
  std::expected<std::size_t, StreamError> read_some(
      std::span<std::uint8_t> buffer,
      std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  /// Writes all of `data`, waiting for room in the socket as needed; at most
  /// `timeout` in all when given, after which it fails with `TimedOut` and
  /// the stream is of no further use (part of a record may have gone out).
  std::expected<void, StreamError> write_all(
      std::span<const std::uint8_t> data,
      std::optional<std::chrono::milliseconds> timeout = std::nullopt);

  /// True when decrypted bytes wait inside the TLS layer: poll() on the
  /// socket cannot see them, so check this before waiting on the socket.
  bool has_buffered_data() const;

  /// Waits up to `timeout` until there is something to read (buffered data,
  /// new bytes on the socket or its closing). True when there is; a read may
  /// still find only TLS records without data, so read with a zero timeout.
  std::expected<bool, StreamError> wait_readable(std::chrono::milliseconds timeout);

  /// The socket, for callers that poll it together with other descriptors.
  int native_handle() const { return fd_; }

  bool is_open() const { return ssl_ != nullptr; }

  /// Closes the socket at once, without a TLS close-notify.
  void close();

 private:
  TlsStream(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}

  int fd_ = -1;
  SSL* ssl_ = nullptr;
};

}  // namespace network::tls

/// Display form: the error's message.
template <>
struct fmt::formatter<network::tls::StreamError> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const network::tls::StreamError& e, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message, ctx);
  }
};
