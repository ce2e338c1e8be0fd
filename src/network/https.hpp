// The blocking HTTPS client of the web site's API, run from background tasks.
// Server certificates are checked against the operating system's roots, or
// against the file OpenSSL's SSL_CERT_FILE names when it is set, as the game
// link does (the game link's extra CA is not used here). Plain http goes only
// to this machine, so a password never crosses a network in clear. An answer
// must begin within 30 s and its body, at most 4 MiB, arrive within 30 s
// more. Header values marked sensitive (the bearer token) never appear in a
// log line, a debug form or an error text.
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

typedef void CURL;
typedef void CURLM;

namespace network::https {

/// From sending a request (connecting included) to the first byte of its answer.
inline constexpr std::chrono::seconds answer_timeout{30};
/// From the first byte of an answer to the end of its body.
inline constexpr std::chrono::seconds body_timeout{30};
/// The longest body read; the web site's answers are a few hundred bytes.
inline constexpr std::size_t max_body_size = std::size_t{4} << 20;

/// The bounds of every request of one client.
struct Limits {
  std::chrono::milliseconds answer = answer_timeout;
  std::chrono::milliseconds body = body_timeout;
  std::size_t max_body = max_body_size;
};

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

/// An answer that began but whose body did not come whole: cut off, too
/// slow or too long.
struct BodyError {
  std::string message;
};

struct Response {
  long status = 0;
  /// The whole body, or why it could not be read.
  std::expected<std::string, BodyError> body;
  /// The answer's content type as sent, empty when it named none.
  std::string content_type;
};

/// One HTTPS client; it keeps its connection open between requests to the
/// same site. Not for use from two threads at once.
class Client {
 public:
  explicit Client(Limits limits = {});
  Client(Client&& other) noexcept;
  Client& operator=(Client&& other) noexcept;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client();

  /// Sends `request` and waits for the answer, within the client's limits.
  /// Only addresses that `check_address` accepts are sent to; redirects are
  /// not followed. SSL_CERT_FILE is looked up afresh for every request.
  std::expected<Response, RequestError> send(const Request& request);

 private:
  Limits limits_;
  CURL* handle_ = nullptr;
  CURLM* multi_ = nullptr;
};

/// Accepts an absolute https address with a host, and a plain http one only
/// when its host is this machine (127.0.0.0/8, ::1 or localhost).
std::expected<void, RequestError> check_address(const std::string& url);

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
