/*
 * Answers HTTP/1.1 requests over TLS with replies a test's route function makes up, broken ones
 * included. Each connection runs `serve()`, which gathers bytes until a request is whole, records
 * it, asks the route for a reply and writes it. A normal reply leaves the connection open for the
 * next request; the other modes end it after silence, an endless or overlong body, or a body that
 * stops short. The recorded requests are shared with the test and guarded by the mutex.
 */
#include "support/https_server.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include <fmt/format.h>

namespace support {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because `std::tolower` is undefined for negative values, which
  // a plain char above 127 can be.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Parses the request line and headers of `head` (without the blank line).
std::optional<HttpRequest> parse_head(std::string_view head) {
  HttpRequest request;
  std::size_t eol = head.find("\r\n");
  const std::string_view line = head.substr(0, eol);
  const std::size_t first = line.find(' ');
  // When no first space was found, `first + 1` wraps to 0 and the search is still valid, so one
  // check covers both. For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the target 2
  // characters from 4.
  const std::size_t second = line.find(' ', first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) return std::nullopt;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, second - first - 1);
  // `eol` is the line break before the next header. The last header has none after it, since the
  // blank line was cut off, so it is read to the end and the loop stops.
  while (eol != std::string_view::npos) {
    const std::size_t start = eol + 2;
    eol = head.find("\r\n", start);
    const std::string_view field =
        head.substr(start, eol == std::string_view::npos ? eol : eol - start);
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    request.headers.emplace_back(lower(field.substr(0, colon)),
                                 std::string(trim(field.substr(colon + 1))));
  }
  return request;
}

std::string reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// Writes the answer's head, then its body over and over until the client
// stops taking it.
void send_forever(ServerConnection& connection, const HttpReply& reply) {
  const bool chunked = reply.mode == HttpReply::Mode::Endless;
  std::string head = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\n", reply.status,
                                 reason(reply.status), reply.content_type);
  head += chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                  : fmt::format("Content-Length: {}\r\n\r\n", reply.announced);
  if (!connection.write_all(head)) return;
  // A chunk is its size in hexadecimal, then the data: a body of 16 bytes goes out as "10", a line
  // break, the body and another line break.
  const std::string piece =
      chunked ? fmt::format("{:x}\r\n{}\r\n", reply.body.size(), reply.body) : reply.body;
  while (connection.write_all(piece)) {}
}

}  // namespace

std::optional<std::string> HttpRequest::header(std::string_view name) const {
  const std::string wanted = lower(name);
  for (const auto& [key, value] : headers) {
    // The stored names are already lower case; of repeated headers the first one wins.
    if (key == wanted) return value;
  }
  return std::nullopt;
}

HttpsTestServer::HttpsTestServer(Route route, TlsServerOptions options)
    : route_(std::move(route)), tls_([this](ServerConnection& c) { serve(c); }, options) {
  // A proxy set in the environment must not take the test's requests away
  // from this machine. Set while no client runs, before the test sends.
  ::setenv("no_proxy", "localhost,127.0.0.1,::1", 1);
  ::setenv("NO_PROXY", "localhost,127.0.0.1,::1", 1);
}

std::string HttpsTestServer::url(std::string_view path) const {
  // `path` brings its own leading slash.
  return fmt::format("https://localhost:{}{}", tls_.port(), path);
}

std::vector<HttpRequest> HttpsTestServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpsTestServer::serve(ServerConnection& connection) {
  // Outlives each request, because one read may bring the end of a request together with the start
  // of the next.
  std::string pending;
  std::uint8_t chunk[4096];
  const auto fill = [&] {
    const std::size_t got = connection.read_some(chunk);
    pending.append(reinterpret_cast<const char*>(chunk), got);
    return got > 0;
  };
  for (;;) {
    std::size_t head_end;
    while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
      if (!fill()) return;
    }
    auto request = parse_head(std::string_view(pending).substr(0, head_end));
    if (!request) return;
    pending.erase(0, head_end + 4);
    // Stays 0 without a readable Content-Length, and the request then has an empty body.
    std::size_t length = 0;
    if (auto value = request->header("content-length"))
      std::from_chars(value->data(), value->data() + value->size(), length);
    while (pending.size() < length) {
      if (!fill()) return;
    }
    request->body = pending.substr(0, length);
    pending.erase(0, length);
    {
      // Recorded before the reply is written, so a client holding its answer finds its request in
      // `requests()`. The lock ends before the route runs, which may therefore call `requests()`
      // itself.
      std::lock_guard lock(mutex_);
      requests_.push_back(*request);
    }

    const HttpReply reply = route_(*request);
    if (reply.mode == HttpReply::Mode::Silent) {
      // Reads and drops whatever still comes, so the connection stays open until the client gives
      // up.
      while (fill()) {}
      return;
    }
    if (reply.mode == HttpReply::Mode::Endless || reply.mode == HttpReply::Mode::Oversized) {
      send_forever(connection, reply);
      return;
    }
    const bool short_body =
        reply.mode == HttpReply::Mode::CutBody || reply.mode == HttpReply::Mode::StallBody;
    // A short body promises 100 bytes that never come: "hello" is announced as 105, so the client
    // goes on waiting for the rest.
    const std::size_t announced = reply.body.size() + (short_body ? 100 : 0);
    std::string answer = fmt::format("HTTP/1.1 {} {}\r\nContent-Length: {}\r\n", reply.status,
                                     reason(reply.status), announced);
    if (!reply.content_type.empty())
      answer += fmt::format("Content-Type: {}\r\n", reply.content_type);
    answer += "\r\n" + reply.body;
    if (!connection.write_all(answer)) return;
    if (reply.mode == HttpReply::Mode::CutBody) {
      connection.close_abruptly();
      return;
    }
    if (reply.mode == HttpReply::Mode::StallBody) {
      connection.wait_until_closed();
      return;
    }
  }
}

}  // namespace support
