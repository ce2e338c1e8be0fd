// The blocking HTTPS client of the web site's API, run from background tasks.
// Server certificates are checked against the operating system's roots, or
// against the file OpenSSL's SSL_CERT_FILE names when it is set, as the game
// link does (the game link's extra CA is not used here); each request, body
// included, must finish within 30 seconds. Header values marked sensitive (the bearer
// token) never appear in a log line, a debug form or an error text.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

typedef void CURL;

namespace network::https {

/// The limit on one whole request: connection, answer and body.
inline constexpr std::chrono::seconds request_timeout{30};

enum class Method { Get, Post };

struct Header {
  std::string name;
  std::string value;
  /// Kept out of every log line, debug form and error text.
  bool sensitive = false;
};

struct Request {
  Method method = Method::Get;
  std::string url;
  std::vector<Header> headers;
  /// Sent with the content type "application/json" when present.
  std::optional<std::string> json_body;
};

/// A request that got no answer: no connection, TLS failure, time-out, an
/// address that does not parse, a header value that cannot be sent.
struct RequestError {
  std::string message;
};

/// An answer whose status line arrived but whose body did not come whole.
struct BodyError {
  std::string message;
};

struct Response {
  long status = 0;
  /// The whole body, or why it could not be read.
  std::expected<std::string, BodyError> body;
};

/// One HTTPS client; it keeps its connection open between requests to the
/// same site. Not for use from two threads at once.
class Client {
 public:
  Client();
  Client(Client&& other) noexcept;
  Client& operator=(Client&& other) noexcept;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client();

  /// Sends `request` and waits for the answer. Only http and https addresses
  /// are accepted; redirects are not followed. SSL_CERT_FILE is looked up
  /// afresh for every request.
  std::expected<Response, RequestError> send(const Request& request);

 private:
  CURL* handle_ = nullptr;
};

/// `site_url` with every trailing "/" removed, ready for "/api/..." paths.
std::string site_base(std::string_view site_url);

/// The status with its standard reason phrase, such as "401 Unauthorized".
std::string status_text(long status);

}  // namespace network::https

/// Debug form of a header: `name: "value"`, or `name: Sensitive` when the
/// value is marked sensitive.
template <>
struct fmt::formatter<network::https::Header> : fmt::formatter<std::string_view> {
  auto format(const network::https::Header& header, fmt::format_context& ctx) const
      -> fmt::format_context::iterator;
};
