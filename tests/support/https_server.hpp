// A small HTTPS/1.1 site on the loopback interface for web API tests, built
// on the test TLS server: it reads each request whole (headers and a
// Content-Length body), records it, and answers what the test's route says,
// keeping the connection open for further requests.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/tls_server.hpp"

namespace support {

struct HttpRequest {
  std::string method;
  /// The request target as sent, such as "/api/auth".
  std::string target;
  /// Header names in lower case, values as sent, in order.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  /// The first value of the header `name` (any case).
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpReply {
  enum class Mode {
    /// Status, headers and the whole body.
    Answer,
    /// Reads the request and never answers.
    Silent,
    /// Announces a longer body than it sends, then closes the connection.
    CutBody,
    /// Announces a longer body than it sends, then waits for the client to close.
    StallBody,
    /// Sends `body` over and over as one endless chunked body.
    Endless,
    /// Announces `announced` bytes, then sends `body` over and over.
    Oversized,
  };
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  Mode mode = Mode::Answer;
  /// The length `Oversized` announces.
  std::size_t announced = 0;

  static HttpReply json(int status, std::string body) { return HttpReply{status, std::move(body)}; }
};

class HttpsTestServer {
 public:
  using Route = std::function<HttpReply(const HttpRequest&)>;

  explicit HttpsTestServer(Route route, TlsServerOptions options = {});

  /// "https://localhost:{port}" followed by `path`.
  std::string url(std::string_view path = "") const;
  /// Every request received so far, in order.
  std::vector<HttpRequest> requests() const;
  /// TCP connections accepted so far.
  int connections() const { return tls_.connections(); }

 private:
  void serve(ServerConnection& connection);

  Route route_;
  mutable std::mutex mutex_;
  std::vector<HttpRequest> requests_;
  TlsTestServer tls_;  // last: its threads use the members above
};

}  // namespace support
