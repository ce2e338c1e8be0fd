// The web site's HTTP: how request heads are read, and what a raw
// connection gets for requests that break the rules or come in a row.
#include "tools/devserver/web/http.hpp"

#include <cerrno>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "running_server.hpp"

namespace {

using devserver::web::parse_head;

TEST(Http, ReadsTheRequestLineAndTheHeaders) {
  // Starts at a value no request here declares, so the checks of 12 and then 0 prove that the
  // parser writes the length itself, even when there is no Content-Length.
  std::size_t length = 99;
  // The head is passed without its closing blank line. The query is cut from the path, the spaces
  // around 12 are trimmed, and X-Empty reads as an empty string where an absent header gives
  // nullopt.
  const auto request = parse_head(
      "POST /api/auth?probe=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length:  12 \r\n"
      "Authorization: Bearer abc\r\nX-Empty:",
      length);
  ASSERT_TRUE(request.has_value()) << request.error().text;
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->path, "/api/auth");
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(request->header("authorization"), "Bearer abc");
  EXPECT_EQ(request->header("x-empty"), "");
  EXPECT_EQ(request->header("cookie"), std::nullopt);
  EXPECT_TRUE(request->keep_alive);
  ASSERT_TRUE(parse_head("GET / HTTP/1.1", length).has_value());
  EXPECT_EQ(length, 0u) << "no Content-Length: no body";
}

TEST(Http, KeepsTheConnectionAsTheClientAsks) {
  // HTTP/1.1 stays open unless told otherwise, HTTP/1.0 closes unless told otherwise. Connection
  // is read as a list in any letter case, and close wins over keep-alive.
  const std::pair<std::string, bool> cases[] = {
      {"GET / HTTP/1.1", true},
      {"GET / HTTP/1.1\r\nConnection: close", false},
      {"GET / HTTP/1.1\r\nconnection: Keep-Alive, Close", false},
      {"GET / HTTP/1.0", false},
      {"GET / HTTP/1.0\r\nConnection: keep-alive", true},
  };
  for (const auto& [head, keep] : cases) {
    std::size_t length = 0;
    const auto request = parse_head(head, length);
    ASSERT_TRUE(request.has_value()) << head;
    EXPECT_EQ(request->keep_alive, keep) << head;
  }
}

TEST(Http, RefusesHeadsItCannotServe) {
  // A length that is no number, is negative or is given twice with different values is a 400; one
  // that reads well but is too large is a 413.
  const std::pair<std::string, int> cases[] = {
      {"", 400},
      {"GET", 400},
      {"GET /", 400},
      {"GET api HTTP/1.1", 400},
      {"G(T / HTTP/1.1", 400},
      {"GET / HTTP/2.0", 505},
      {"GET / HTTP/1.1\r\nNo colon here", 400},
      {"GET / HTTP/1.1\r\nBad Name: x", 400},
      {"GET / HTTP/1.1\r\nContent-Length: twelve", 400},
      {"GET / HTTP/1.1\r\nContent-Length: -1", 400},
      {"GET / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6", 400},
      {"GET / HTTP/1.1\r\nContent-Length: 65537", 413},
      {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked", 501},
  };
  for (const auto& [head, status] : cases) {
    std::size_t length = 0;
    const auto request = parse_head(head, length);
    // Stops at the first head that is accepted, because error() may not be read from a result that
    // holds a value.
    ASSERT_FALSE(request.has_value()) << head;
    EXPECT_EQ(request.error().status, status) << head;
  }
}

// Sends `bytes` on a new connection and returns everything received until the server closes.
std::string exchange(std::uint16_t port, const std::string& bytes) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::string_view left = bytes;
  while (!left.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
    // would end the whole test program.
    const ssize_t n = ::send(fd, left.data(), left.size(), MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may close before reading everything
    left.remove_prefix(static_cast<std::size_t>(n));
  }
  std::string received;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // Waits at most five seconds for each chunk, so a connection left open delays the test but
    // cannot hang it; what came so far is returned.
    if (::poll(&p, 1, 5000) <= 0) break;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    received.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return received;
}

// The status line of each answer, walking from one answer to the next by its Content-Length.
std::vector<std::string> status_lines(const std::string& answers) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < answers.size()) {
    const std::size_t head_end = answers.find("\r\n\r\n", at);
    if (head_end == std::string::npos) break;
    const std::string head = answers.substr(at, head_end - at);
    lines.push_back(head.substr(0, head.find("\r\n")));
    const std::size_t length_at = head.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", and stoul stops at the line end after the digits.
    // The search is case-sensitive, and an answer without the header counts as having no body.
    const std::size_t length =
        length_at == std::string::npos ? 0 : std::stoul(head.substr(length_at + 16));
    // Skips the four bytes of the blank line and the body: a head of 60 bytes at 0 with a body of
    // 20 puts the next answer at 84.
    at = head_end + 4 + length;
  }
  return lines;
}

TEST(Http, ServerAnswersEachRequestOfAConnectionAndClosesAfterAnError) {
  devserver_test::RunningServer server;
  const std::string version = "GET /api/client-version HTTP/1.1\r\nHost: x\r\n\r\n";
  // Asks for the close, so that exchange sees the end at once instead of waiting out its poll.
  const std::string last = "GET /api/client-version HTTP/1.1\r\nConnection: close\r\n\r\n";
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> statuses;
  };
  // The 400 for the body {} leaves the connection open, and the next answer shows that exactly two
  // body bytes were consumed. After the 505 the second request gets no answer. The 413 comes from
  // the declared length alone, as no body is sent.
  const std::vector<Case> cases{
      {"two requests in one write", version + last, {"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}},
      {"a body that arrives with the head",
       "POST /api/auth HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}" + last,
       {"HTTP/1.1 400 Bad Request", "HTTP/1.1 200 OK"}},
      {"an error ends the connection",
       "GET / HTTP/9.9\r\n\r\n" + version,
       {"HTTP/1.1 505 HTTP Version Not Supported"}},
      {"a head too large",
       "GET /" + std::string(devserver::web::kMaxHead, 'a') + " HTTP/1.1\r\n\r\n",
       {"HTTP/1.1 431 Request Header Fields Too Large"}},
      {"a body too large",
       "POST /api/auth HTTP/1.1\r\nContent-Length: 70000\r\n\r\n",
       {"HTTP/1.1 413 Content Too Large"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(status_lines(exchange(server.server().web_port(), c.bytes)), c.statuses);
  }
}

}  // namespace
