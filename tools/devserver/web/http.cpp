/*
 * Serves HTTP/1.x on one connected socket, one request after another. Received bytes collect in a
 * buffer; once a blank line ends the head, it is parsed, the body is cut off by its
 * Content-Length, and the handler's response is sent before the next request is looked at. Bytes
 * beyond the body stay in the buffer as the start of the next request. A head that is refused is
 * answered once and ends the connection, which is then drained and closed.
 */
#include "tools/devserver/web/http.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace devserver::web {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // Taken as unsigned char because tolower is undefined for negative values, which bytes above 127
  // can be as plain char.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Used for methods and header names; it refuses a blank, so "Host : x" counts as a malformed
// header.
bool is_token(std::string_view text) {
  constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::ranges::all_of(text, [&](unsigned char c) {
    return std::isalnum(c) || extra.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

HeadError bad(std::string text) { return HeadError{400, std::move(text)}; }

}  // namespace

// Compares exactly, while parse_head stores names in lower case, so callers must ask in lower
// case. With repeated headers the first one wins, and the view lives only as long as the request.
std::optional<std::string_view> Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return std::string_view(value);
  }
  return std::nullopt;
}

Response Response::error(int status, std::string_view text) {
  return json(status, nlohmann::json{{"error", text}}.dump());
}

// Expects the head without its closing blank line. `content_length` is set only once every header
// has been accepted, and everything kept in the request is copied, so the caller may discard the
// buffer afterwards.
std::expected<Request, HeadError> parse_head(std::string_view head, std::size_t& content_length) {
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    const std::size_t end = head.find("\r\n");
    lines.push_back(head.substr(0, end));
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
  }
  if (lines.empty()) return std::unexpected(bad("empty request"));

  Request request;
  const std::string_view line = lines.front();
  const std::size_t first = line.find(' ');
  // Without a first blank the search starts at npos and finds nothing; adding one would wrap to
  // zero and search from the start.
  const std::size_t second = line.find(' ', first == std::string_view::npos ? first : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) {
    return std::unexpected(bad("malformed request line"));
  }
  request.method = std::string(line.substr(0, first));
  // In "GET /a?b=1 HTTP/1.1" the blanks are at 3 and 10, so the target is the 6 characters from 4;
  // the path then loses its query and becomes "/a".
  const std::string_view target = line.substr(first + 1, second - first - 1);
  const std::string_view version = line.substr(second + 1);
  if (!is_token(request.method) || target.empty() || target.front() != '/') {
    return std::unexpected(bad("malformed request line"));
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    return std::unexpected(HeadError{505, "only HTTP/1.0 and HTTP/1.1 are spoken here"});
  }
  request.path = std::string(target.substr(0, target.find('?')));
  // Persistence is the default in HTTP/1.1 and not in 1.0; a Connection header can change it
  // below.
  request.keep_alive = version == "HTTP/1.1";

  // Optional, so that a repeated Content-Length can be compared with the first. Equal values pass;
  // differing ones are refused, because the length decides where the next request begins.
  std::optional<std::size_t> length;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos || !is_token(lines[i].substr(0, colon))) {
      return std::unexpected(bad("malformed header line"));
    }
    std::string name = lower(lines[i].substr(0, colon));
    const std::string_view value = trim(lines[i].substr(colon + 1));
    if (name == "content-length") {
      std::size_t n = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (ec != std::errc() || end != value.data() + value.size() || value.empty() ||
          (length && *length != n)) {
        return std::unexpected(bad("malformed Content-Length"));
      }
      length = n;
    } else if (name == "transfer-encoding") {
      // Refused whatever its value, since bodies are delimited by length alone here.
      return std::unexpected(HeadError{501, "chunked request bodies are not supported"});
    } else if (name == "connection") {
      const std::string tokens = lower(value);
      if (tokens.find("close") != std::string::npos) request.keep_alive = false;
      if (tokens.find("keep-alive") != std::string::npos && version == "HTTP/1.0") {
        request.keep_alive = true;
      }
    }
    request.headers.emplace_back(std::move(name), std::string(value));
  }
  content_length = length.value_or(0);
  // Checked before any of the body is awaited, so a large announced length costs no memory.
  if (content_length > kMaxBody)
    return std::unexpected(HeadError{413, "the request body is too large"});
  return request;
}

std::string_view reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

// Writes Content-Type, Content-Length and Connection itself, so a response's own headers should
// not repeat them. The length counts bytes, as the peer needs to find the end of the body.
std::string serialize(const Response& response, bool keep_alive) {
  std::string out = fmt::format("HTTP/1.1 {} {}\r\n", response.status, reason(response.status));
  out += "Content-Type: application/json\r\n";
  for (const auto& [name, value] : response.headers) out += fmt::format("{}: {}\r\n", name, value);
  out += fmt::format("Content-Length: {}\r\nConnection: {}\r\n\r\n", response.body.size(),
                     keep_alive ? "keep-alive" : "close");
  out += response.body;
  return out;
}

namespace {

// Appends what the peer sent next. False when it left, went quiet or the server stops.
bool receive_more(int fd, const net::StopSignal& stop, int idle_ms, std::string& buffer) {
  for (;;) {
    // Each wait gets the full idle time again, so the limit is on silence and not on the whole
    // request.
    if (net::wait_for(fd, POLLIN, stop, idle_ms) != net::Wait::Ready) return false;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      buffer.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    // An interrupted call or a wake-up without data is no end of the connection, so it waits
    // again; zero bytes means that the peer has closed its side.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return false;
  }
}

void serve_requests(int fd, const net::StopSignal& stop,
                    const std::function<Response(const Request&)>& handle, int idle_ms) {
  std::string buffer;
  for (;;) {
    std::size_t end;
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      // Stops the buffer from growing when the end of the head never comes.
      if (buffer.size() > kMaxHead) {
        net::send_all(fd, serialize(Response::error(431, "the request head is too large"), false),
                      stop);
        return;
      }
      if (!receive_more(fd, stop, idle_ms, buffer)) return;
    }
    // The last chunk can bring the end of the head and exceed the limit at once, which the check
    // inside the loop does not see.
    if (end > kMaxHead) {
      net::send_all(fd, serialize(Response::error(431, "the request head is too large"), false),
                    stop);
      return;
    }
    std::size_t length = 0;
    auto request = parse_head(std::string_view(buffer).substr(0, end), length);
    // The 4 covers the blank line that ends the head. The erase must follow the parsing, which
    // reads from this buffer.
    buffer.erase(0, end + 4);
    if (!request) {
      net::send_all(fd,
                    serialize(Response::error(request.error().status, request.error().text), false),
                    stop);
      return;
    }
    // Part or all of the body may have arrived with the head. With a length of 10 and 25 bytes
    // buffered, nothing is read and 15 bytes remain for the next request.
    while (buffer.size() < length) {
      if (!receive_more(fd, stop, idle_ms, buffer)) return;
    }
    request->body = buffer.substr(0, length);
    buffer.erase(0, length);
    const Response response = handle(*request);
    if (!net::send_all(fd, serialize(response, request->keep_alive), stop) ||
        !request->keep_alive) {
      return;
    }
  }
}

}  // namespace

// Takes over the socket: it is closed here once the requests end, so the caller must not close it
// again.
void serve_connection(int fd, const net::StopSignal& stop,
                      const std::function<Response(const Request&)>& handle, int idle_ms) {
  serve_requests(fd, stop, handle, idle_ms);
  // Closing with unread bytes would reset the connection and could destroy the last answer
  // before the peer reads it: say we are done, then drop what still comes for a moment.
  ::shutdown(fd, SHUT_WR);
  // A fixed deadline for the whole drain, so a peer that keeps sending cannot extend it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  std::string ignored;
  for (auto now = std::chrono::steady_clock::now(); now < until;
       now = std::chrono::steady_clock::now()) {
    // Rounded up, so that a remaining 0.4 ms waits 1 ms and does not turn into a wait of zero.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
    ignored.clear();
    if (!receive_more(fd, stop, static_cast<int>(left), ignored)) break;
  }
  ::close(fd);
}

}  // namespace devserver::web
