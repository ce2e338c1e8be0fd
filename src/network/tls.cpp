/*
 * Opens a TLS 1.3 connection to the game server and checks the server's certificate and name.
 * `connect` is the path through it all: it parses the address, builds the context with its trusted
 * roots, prepares the connection object, and only then opens the TCP socket and hands both to
 * `TlsStream::handshake`. Bad settings are therefore mostly reported as `Setup` errors before any
 * traffic. The OpenSSL calls share the thread's error queue, which is cleared before a run of
 * calls so that a failure text names the call that failed.
 */
#include "network/tls.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "logging.hpp"
#include "network/pem.hpp"

namespace network::tls {
namespace {

using SslPtr = std::unique_ptr<SSL, decltype(&SSL_free)>;

TlsSetupError setup_error(TlsSetupError::Kind kind, std::string subject, std::string detail = {}) {
  return TlsSetupError{kind, std::move(subject), std::move(detail)};
}

// The newest error of OpenSSL's queue as the library words it.
std::string library_error(const char* fallback) {
  const unsigned long code = ERR_peek_last_error();
  // The whole queue goes, so an older entry cannot turn up later as the cause of another failure.
  ERR_clear_error();
  if (code == 0) return fallback;
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

// Call this right after the failing OpenSSL call, since the text comes from the error queue;
// `fallback` is used only when the queue is empty.
TlsSetupError library_failure(const char* fallback) {
  return setup_error(TlsSetupError::Kind::Tls, {}, library_error(fallback));
}

bool is_ip_literal(const std::string& host) {
  in_addr v4;
  in6_addr v6;
  return ::inet_pton(AF_INET, host.c_str(), &v4) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

// Host names as certificates and SNI carry them: dot-separated labels of
// 1 to 63 letters, digits, '-' or '_', no label starting or ending with '-',
// at most 253 characters, one optional trailing dot. A last label of digits
// only is refused: such text is a malformed IP address, not a name.
bool is_dns_name(std::string_view name) {
  // Only one dot is taken off: "a.." becomes "a.", whose second label is empty and fails below.
  if (name.ends_with('.')) name.remove_suffix(1);
  if (name.empty() || name.size() > 253) return false;
  std::string_view last_label;
  while (true) {
    const std::size_t dot = name.find('.');
    // Without a further dot, `find` gives `npos` and `substr` takes the rest, so the last label
    // passes the same checks.
    const std::string_view label = name.substr(0, dot);
    if (label.empty() || label.size() > 63) return false;
    if (label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
      if (!ok) return false;
    }
    last_label = label;
    if (dot == std::string_view::npos) break;
    name.remove_prefix(dot + 1);
  }
  return !std::all_of(last_label.begin(), last_label.end(),
                      [](char c) { return c >= '0' && c <= '9'; });
}

// OpenSSL reads the system's certificate folders only when a chain needs
// them, so an empty store may still have roots there: look for any entry.
bool system_cert_dirs_have_entries() {
  const char* from_env = std::getenv(X509_get_default_cert_dir_env());
  const std::string dirs = from_env != nullptr ? from_env : X509_get_default_cert_dir();
  std::size_t start = 0;
  // For "/a:/b" (5 characters) `start` goes 0, 3, 6 and the loop ends. Setting it past `end`
  // before the `continue` lines keeps skipped folders from looping forever.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) continue;
    bool found = false;
    while (const dirent* entry = ::readdir(handle)) {
      // Skips "." and "..", which would make an empty folder look filled, along with other hidden
      // entries. Whether an entry is a certificate is not checked.
      if (entry->d_name[0] != '.') {
        found = true;
        break;
      }
    }
    ::closedir(handle);
    if (found) return true;
  }
  return false;
}

// Stops at the first certificate that fails, which may leave earlier ones in the store; the caller
// then drops the whole context, so a half-filled store is not used.
std::expected<void, TlsSetupError> add_extra_ca(X509_STORE* store, const std::string& path) {
  auto certificates = pem::read_certificates(path);
  if (!certificates)
    return std::unexpected(setup_error(TlsSetupError::Kind::ExtraCa, path, certificates.error()));
  // A file can be read without error and still hold no CERTIFICATE section, as other kinds are
  // skipped.
  if (certificates->empty())
    return std::unexpected(setup_error(TlsSetupError::Kind::EmptyExtraCa, path));
  for (const pem::Der& der : *certificates) {
    // `d2i_X509` moves the pointer it is given past the parsed bytes, so it gets a copy.
    const unsigned char* cursor = der.data();
    X509* cert = d2i_X509(nullptr, &cursor, static_cast<long>(der.size()));
    if (cert == nullptr)
      return std::unexpected(
          library_failure("the extra CA holds a certificate that cannot be parsed"));
    const int added = X509_STORE_add_cert(store, cert);
    // The store takes its own reference, so this one is released whether or not the add succeeded.
    X509_free(cert);
    if (added != 1)
      return std::unexpected(library_failure("cannot add a certificate of the extra CA"));
  }
  return {};
}

ConnectError setup_failure(TlsSetupError error) {
  // The text must be built before `error` is moved into the result.
  std::string message = error.message();
  return ConnectError{ConnectError::Kind::Setup, std::move(message), std::move(error)};
}

ConnectError connect_failure(ConnectError::Kind kind, std::string message) {
  return ConnectError{kind, std::move(message), std::nullopt};
}

// Finishes a connect(2) that a signal interrupted: it goes on in the kernel.
int finish_interrupted_connect(int fd) {
  // A second connect(2) would not report the outcome of the first. The socket becomes writable
  // once the attempt has ended, in success or failure, and `SO_ERROR` then tells which; 0 means
  // connected.
  pollfd pfd{fd, POLLOUT, 0};
  while (::poll(&pfd, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0) return errno;
  return error;
}

// Tries the addresses in the resolver's order and returns the first socket that connects, which
// the caller then owns. If none does, the error of the last attempt is reported.
std::expected<int, ConnectError> open_tcp(const ServerAddress& address) {
  // The port is first checked here: "host:70000" passes `parse_server_address` and fails at this
  // point as a `Resolve` error.
  const auto port = address.port_number();
  if (!port)
    return std::unexpected(connect_failure(ConnectError::Kind::Resolve, "invalid port value"));

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is always numeric, so no service lookup is needed; `AI_NUMERICHOST` likewise keeps an
  // IP literal away from name lookup.
  hints.ai_flags = AI_NUMERICSERV | (address.is_ip_literal ? AI_NUMERICHOST : 0);
  addrinfo* found = nullptr;
  const int lookup =
      ::getaddrinfo(address.host.c_str(), std::to_string(*port).c_str(), &hints, &found);
  if (lookup != 0) {
    // For `EAI_SYSTEM` the real cause is in `errno`, so it is read before another call can change
    // it.
    const char* why = lookup == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(lookup);
    return std::unexpected(connect_failure(
        ConnectError::Kind::Resolve, fmt::format("failed to look up {}: {}", address.host, why)));
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, ::freeaddrinfo);

  std::optional<std::string> last_error;
  for (const addrinfo* candidate = found; candidate != nullptr; candidate = candidate->ai_next) {
    const int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC,
                            candidate->ai_protocol);
    if (fd < 0) {
      last_error = std::strerror(errno);
      continue;
    }
    int error = 0;
    if (::connect(fd, candidate->ai_addr, candidate->ai_addrlen) < 0) {
      // Saved at once, because `close` below may overwrite `errno`.
      error = errno == EINTR ? finish_interrupted_connect(fd) : errno;
    }
    if (error == 0) return fd;
    last_error = std::strerror(error);
    ::close(fd);
  }
  return std::unexpected(
      connect_failure(ConnectError::Kind::Connect,
                      last_error.value_or("could not connect to any of the addresses")));
}

}  // namespace

std::string TlsSetupError::message() const {
  switch (kind) {
    case Kind::Address: return fmt::format("{} is not host:port", subject);
    case Kind::ServerName: return fmt::format("{} is not a valid server name", subject);
    case Kind::ExtraCa: return fmt::format("cannot read the extra CA {}: {}", subject, detail);
    case Kind::EmptyExtraCa:
      return fmt::format("the extra CA {} contains no certificates", subject);
    case Kind::Tls: return detail;
  }
  return detail;
}

std::optional<std::uint16_t> ServerAddress::port_number() const {
  if (port.empty() ||
      !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint16_t value = 0;
  // A value beyond 16 bits is an error: "65535" is accepted and "65536" is not. Leading zeros are
  // harmless, so "0443" gives 443.
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (error != std::errc{} || end != port.data() + port.size()) return std::nullopt;
  return value;
}

std::expected<ServerAddress, TlsSetupError> parse_server_address(std::string_view address) {
  // The last colon separates the port, as an IPv6 host has colons of its own: "[::1]:443" splits
  // into "[::1]" and "443", and the brackets are then stripped to leave "::1".
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) {
    return std::unexpected(setup_error(TlsSetupError::Kind::Address, std::string(address)));
  }
  std::string_view host = address.substr(0, colon);
  while (host.starts_with('[')) host.remove_prefix(1);
  while (host.ends_with(']')) host.remove_suffix(1);

  ServerAddress parsed{std::string(host), std::string(address.substr(colon + 1)), false};
  parsed.is_ip_literal = is_ip_literal(parsed.host);
  if (!parsed.is_ip_literal && !is_dns_name(parsed.host)) {
    return std::unexpected(setup_error(TlsSetupError::Kind::ServerName, parsed.host));
  }
  return parsed;
}

// The source is left with null, so its destructor does not free the context a second time.
ClientContext::ClientContext(ClientContext&& other) noexcept
    : ctx_(std::exchange(other.ctx_, nullptr)) {}

ClientContext& ClientContext::operator=(ClientContext&& other) noexcept {
  // Without this test a self-move would free the context and then keep the dangling pointer.
  if (this != &other) {
    if (ctx_ != nullptr) SSL_CTX_free(ctx_);
    ctx_ = std::exchange(other.ctx_, nullptr);
  }
  return *this;
}

ClientContext::~ClientContext() {
  if (ctx_ != nullptr) SSL_CTX_free(ctx_);
}

std::expected<ClientContext, TlsSetupError> build_client_context(
    const std::optional<std::string>& extra_ca) {
  ERR_clear_error();
  SSL_CTX* raw = SSL_CTX_new(TLS_client_method());
  if (raw == nullptr)
    return std::unexpected(library_failure("cannot create the TLS client configuration"));
  // From here `context` owns `raw`, so each early return below frees it.
  ClientContext context(raw);

  if (SSL_CTX_set_min_proto_version(raw, TLS1_3_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(raw, TLS1_3_VERSION) != 1) {
    return std::unexpected(library_failure("TLS 1.3 is not available"));
  }

  // The store belongs to the context and is not freed here.
  X509_STORE* store = SSL_CTX_get_cert_store(raw);
  if (extra_ca) {
    if (auto added = add_extra_ca(store, *extra_ca); !added) return std::unexpected(added.error());
  }
  // The extra file adds trust; the system's roots are always there as well.
  // Unreadable system files are skipped, as a broken root must not block play.
  SSL_CTX_set_default_verify_paths(raw);
  // Drops whatever errors loading the system's roots left behind, since they are tolerated.
  ERR_clear_error();
  // With an extra CA the store already holds at least one certificate, so only a setup without one
  // can end up with no trust at all. Failing here gives a clearer text than a failed handshake
  // would.
  if (!extra_ca && sk_X509_OBJECT_num(X509_STORE_get0_objects(store)) == 0 &&
      !system_cert_dirs_have_entries()) {
    return std::unexpected(setup_error(TlsSetupError::Kind::Tls, {},
                                       "No CA certificates were loaded from the system"));
  }

  // On the client side this makes the handshake fail when the server's chain does not verify;
  // without a callback nothing overrides that result.
  SSL_CTX_set_verify(raw, SSL_VERIFY_PEER, nullptr);
  // Every trusted certificate is an anchor in its own right, also one that
  // is not self-signed (an intermediate given as the extra CA).
  X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(raw), X509_V_FLAG_PARTIAL_CHAIN);
  return context;
}

// `handshake_timeout` is passed to the handshake alone; the lookup and the TCP connect before it
// are not bounded by it.
std::expected<TlsStream, ConnectError> connect(
    std::string_view server_address, const std::optional<std::string>& extra_ca,
    std::optional<std::chrono::milliseconds> handshake_timeout) {
  auto address = parse_server_address(server_address);
  if (!address) return std::unexpected(setup_failure(address.error()));
  auto context = build_client_context(extra_ca);
  if (!context) return std::unexpected(setup_failure(context.error()));

  // The connection object and its name checks are made before any traffic
  // too. OpenSSL checks no name unless told, so the check is set here.
  ERR_clear_error();
  // The connection object holds its own reference to the context, so the local `context` may go
  // when this function returns.
  SslPtr ssl(SSL_new(context->get()), SSL_free);
  if (!ssl)
    return std::unexpected(setup_failure(library_failure("cannot create the TLS connection")));
  bool named = false;
  if (address->is_ip_literal) {
    // An IP literal is compared with the certificate's IP addresses, and no SNI is sent, as that
    // carries DNS names only.
    named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), address->host.c_str()) == 1;
  } else {
    std::string name = address->host;
    // SNI and certificates name hosts without the root dot. "example.org." is checked as
    // "example.org", while `address->host` keeps the dot for the lookup.
    if (name.ends_with('.')) name.pop_back();
    named = SSL_set_tlsext_host_name(ssl.get(), name.c_str()) == 1 &&
            SSL_set1_host(ssl.get(), name.c_str()) == 1;
  }
  if (!named) return std::unexpected(setup_failure(library_failure("cannot set the server name")));
  // A wildcard must be a whole label: "*.example.org" can match, "w*.example.org" cannot.
  SSL_set_hostflags(ssl.get(), X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);

  auto fd = open_tcp(*address);
  if (!fd) return std::unexpected(fd.error());

  const int on = 1;
  // Small requests then leave at once instead of waiting to be merged. A failure costs only
  // latency, so it is logged and the connection goes on.
  if (::setsockopt(*fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) < 0) {
    logging::logger("network::systems")->warn("could not disable Nagle: {}", std::strerror(errno));
  }

  // The socket and the released connection object are both handed over here; this function frees
  // neither afterwards, even when the handshake fails.
  auto stream = TlsStream::handshake(*fd, ssl.release(), handshake_timeout);
  if (!stream)
    return std::unexpected(connect_failure(ConnectError::Kind::Handshake, stream.error().message));
  return std::move(*stream);
}

}  // namespace network::tls
