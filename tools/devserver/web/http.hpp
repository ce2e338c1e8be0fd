// The little of HTTP/1.1 the web site needs: requests with a Content-Length
// body (no chunked bodies), answers with a JSON body, kept-alive connections.
// Heads and bodies have size limits, so a peer cannot make the server hold
// unbounded data; whatever breaks a rule is answered with its status.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devserver/net/listener.hpp"

namespace devserver::web {

/// The largest request head (request line and headers) read.
inline constexpr std::size_t kMaxHead = 16 * 1024;
/// The largest request body read.
inline constexpr std::size_t kMaxBody = 64 * 1024;

struct Request {
  std::string method;
  /// The path as sent, without the query.
  std::string path;
  /// Names in lower case, in order.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  /// False when the client asked to close after this request (or spoke HTTP/1.0).
  bool keep_alive = true;

  /// The first value of header `name` (lower case).
  std::optional<std::string_view> header(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  /// A JSON answer.
  static Response json(int status, std::string body) {
    return Response{status, std::move(body), {}};
  }
  /// {"error": text}
  static Response error(int status, std::string_view text);
};

/// A request head that cannot be served, with the status that says why.
struct HeadError {
  int status;
  std::string text;
};

/// Parses a request head (everything before the blank line). The body is not read here;
/// `content_length` receives its announced size.
std::expected<Request, HeadError> parse_head(std::string_view head, std::size_t& content_length);

/// The bytes of an answer, with its Content-Length and Connection headers.
std::string serialize(const Response& response, bool keep_alive);

/// The standard reason phrase of the statuses the site uses.
std::string_view reason(int status);

/// Serves HTTP on one accepted connection until the peer leaves, an error answer closes
/// it, it idles for `idle_ms`, or the listener stops. Closes `fd`.
void serve_connection(int fd, const net::StopSignal& stop,
                      const std::function<Response(const Request&)>& handle, int idle_ms);

}  // namespace devserver::web
