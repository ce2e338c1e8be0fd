// Set-up of the TLS link to the game server: the server address is split and
// checked, the client configuration built (TLS 1.3 only, the system's trust
// roots plus the optional extra CA file) before any network traffic; then
// the name is resolved, TCP connected with Nagle off, and the handshake run
// with the server's name checked against its certificate.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "network/tls_stream.hpp"

typedef struct ssl_ctx_st SSL_CTX;  // NOLINT(readability-identifier-naming): OpenSSL's own name

namespace network::tls {

/// Why the link could not be configured. Each kind has one fixed message.
struct TlsSetupError {
  enum class Kind {
    /// "{} is not host:port" with the whole configured address.
    Address,
    /// "{} is not a valid server name" with the host part, brackets removed.
    ServerName,
    /// "cannot read the extra CA {}: {}" with the path and the PEM reader's error.
    ExtraCa,
    /// "the extra CA {} contains no certificates" with the path.
    EmptyExtraCa,
    /// The TLS library's own message, unchanged.
    Tls,
  };
  Kind kind;
  /// The address, host or path the message names (empty for `Tls`).
  std::string subject;
  /// The PEM reader's or the TLS library's text (empty where unused).
  std::string detail;

  std::string message() const;
};

/// The configured server address, split at its last ':'.
struct ServerAddress {
  /// The host part with every leading '[' and trailing ']' removed.
  std::string host;
  /// The text after the last ':', not checked yet.
  std::string port;
  /// The host is an IPv4 or IPv6 address literal rather than a DNS name.
  bool is_ip_literal = false;

  /// The port when it is a decimal number from 0 to 65535.
  std::optional<std::uint16_t> port_number() const;
};

/// Splits `address` ("host:port", "[v6]:port") and checks that the host is a
/// valid DNS name or IP literal. The port is left for the connection step.
std::expected<ServerAddress, TlsSetupError> parse_server_address(std::string_view address);

/// An OpenSSL client context configured for the game link. Move-only.
class ClientContext {
 public:
  explicit ClientContext(SSL_CTX* ctx) : ctx_(ctx) {}
  ClientContext(ClientContext&& other) noexcept;
  ClientContext& operator=(ClientContext&& other) noexcept;
  ClientContext(const ClientContext&) = delete;
  ClientContext& operator=(const ClientContext&) = delete;
  ~ClientContext();

  SSL_CTX* get() const { return ctx_; }

 private:
  SSL_CTX* ctx_ = nullptr;
};

/// TLS 1.3 only, peer verification on, trust in every certificate of the
/// PEM file `extra_ca` (when given) and in the operating system's roots.
std::expected<ClientContext, TlsSetupError> build_client_context(
    const std::optional<std::string>& extra_ca);

/// Why opening the link failed: set-up, name resolution, TCP or handshake.
struct ConnectError {
  enum class Kind { Setup, Resolve, Connect, Handshake };
  Kind kind;
  std::string message;
  /// The set-up error itself when `kind` is `Setup`.
  std::optional<TlsSetupError> setup;
};

/// Opens the TLS link to `server_address`. Address, server name, extra CA and
/// TLS configuration are all checked before the first connection attempt.
/// Resolution uses the system resolver; the resolved addresses are tried in
/// order. Nothing is retried after a failed handshake. A handshake that has
/// not finished within `handshake_timeout` (when given) fails.
std::expected<TlsStream, ConnectError> connect(
    std::string_view server_address, const std::optional<std::string>& extra_ca,
    std::optional<std::chrono::milliseconds> handshake_timeout = std::nullopt);

}  // namespace network::tls

/// Display form: the error's fixed message.
template <>
struct fmt::formatter<network::tls::TlsSetupError> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const network::tls::TlsSetupError& e, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};

/// Display form: the error's message.
template <>
struct fmt::formatter<network::tls::ConnectError> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const network::tls::ConnectError& e, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message, ctx);
  }
};
